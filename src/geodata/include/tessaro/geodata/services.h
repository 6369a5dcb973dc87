// The outside services of geodata: the cadastre's web services (parcels by reference and by
// point) and the map services (WMS GetMap), over the program's HttpClient.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/base/task.h"
#include "tessaro/core/types.h"
#include "tessaro/geodata/cadastre_gml.h"
#include "tessaro/net/http_client.h"

namespace tessaro::geodata {

// Where the services are (tests point them at loopback servers).
struct ServiceHosts {
  std::string cadastre = "https://ovc.catastro.meh.es";
  std::string maps = "https://www.ign.es";
};
// The hosts of the services, for the HttpClient's allow-list.
net::AllowList serviceAllowList(const ServiceHosts& hosts);

// Awaits a reply; commands pass their context's wait, so that Escape aborts the request.
using ReplyWait = std::function<Task<net::HttpResponse>(Completion<net::HttpResponse>)>;
Task<net::HttpResponse> plainWait(Completion<net::HttpResponse> reply);

// WFS 2.0 stored query at "/INSPIRE/wfs{CP|BU}.aspx".
std::string storedQueryUrl(const ServiceHosts& hosts, std::string_view storedQuery,
                           std::string_view refcat, int epsg);
// Consulta_RCCOOR at a point (2 decimals).
std::string parcelAtPointUrl(const ServiceHosts& hosts, int epsg, Point2 p);

// The parcel, its buildings and building parts. Throws DocumentError: "No se puede conectar
// con el Catastro (…). Compruebe la conexión a internet.", "El Catastro ha respondido con un
// error (…). Inténtelo más tarde.", a service exception, or "No hay ninguna parcela con la
// referencia {refcat}.".
Task<CadastreGml> fetchParcel(net::HttpClient& client, const ServiceHosts& hosts,
                              std::string refcat, int epsg, ReplyWait wait = plainWait);
// The zone of a parcel from its reference point in degrees (25830 when it has none).
Task<int> fetchParcelZone(net::HttpClient& client, const ServiceHosts& hosts, std::string refcat,
                          ReplyWait wait = plainWait);

struct ParcelAtPoint {
  std::optional<std::string> refcat;  // none: `reason` says why
  std::string address;
  std::string reason;
};
Task<ParcelAtPoint> fetchParcelAt(net::HttpClient& client, const ServiceHosts& hosts, int epsg,
                                  Point2 p, ReplyWait wait = plainWait);

// A map service preset (or another WMS the user names).
struct MapService {
  std::string name;
  std::string url;
  std::string layer;
  std::string format;  // "image/jpeg" or "image/png"
  std::string attribution;
  std::string fileTag;  // "ortofoto", "mapa", "topografico", "wms"
};
// Ortofoto (O), Mapa (M), Topográfico (T).
std::vector<MapService> mapPresets(const ServiceHosts& hosts);

std::string getMapUrl(const MapService& service, int epsg, const Bounds& box, int width,
                      int height);

struct MapImage {
  std::string bytes;
  std::string extension;  // "jpg" or "png"
};
// The picture of a GetMap reply; throws DocumentError "El servicio no ha devuelto una imagen:
// {text}." when the reply is not a JPEG or PNG.
MapImage mapImageOf(const std::string& body);
// The reason of a failed GetMap, for "No se ha podido traer el mapa: {reason}.".
std::string mapFailureReason(const std::exception_ptr& error);

}  // namespace tessaro::geodata
