// The geodata commands: BASEMAP (WMS map backgrounds), CADASTRE (parcels by reference or by
// point from the cadastre's services), GMLIMPORT and GMLEXPORT (the cadastre's GML and the
// parcel GML for its graphic validation), IMPORTGIS and EXPORTGIS (shapefiles, GeoJSON and
// KML). The UTM zone chosen in them is remembered for the drawing while it is open.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tessaro/engine/command_registry.h"
#include "tessaro/geodata/services.h"
#include "tessaro/net/http_client.h"

namespace tessaro {
class Scheduler;
}

namespace tessaro::geodata {

// Where the services are and how a command run reaches them.
struct GeodataSetup {
  ServiceHosts hosts;
  // The HTTP client of one command run, allowed to reach exactly `allowed` (the services'
  // hosts, plus the map service a user typed for that run only).
  std::function<std::shared_ptr<net::HttpClient>(Scheduler&, net::AllowList allowed)> client =
      net::makeHttpClient;
  double timeoutMs = 30000;
};

// The default hosts, or the addresses in TESSARO_CADASTRE_URL and TESSARO_MAPS_URL when they
// are set (a stand-in service, a mirror).
GeodataSetup geodataSetupFromEnvironment();

std::vector<CommandDef> geodataCommands(GeodataSetup setup = geodataSetupFromEnvironment());

}  // namespace tessaro::geodata
