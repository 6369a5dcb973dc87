/*
 * Talks to the cadastre and to the map servers: it builds the request addresses, sends the
 * cadastre's queries and turns replies into features, zones, references or images. Callers pass in
 * the client, the hosts and a wait function through which every cadastre reply is awaited, so they
 * control how the waiting is done. Failures of the main request reach the user as DocumentError
 * with a translated message, while the extra building queries may fail without spoiling the
 * result. No state is kept between calls.
 */
#include "tessaro/geodata/services.h"

#include <cstdio>
#include <pugixml.hpp>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "tessaro/core/units.h"
#include "tessaro/geodata/coordinates.h"

namespace tessaro::geodata {

// Some of these are fragments, such as "sin conexión", that are placed inside another message
// through {message} or {text}, so they start in lower case and have no full stop.
TESSARO_TRANSLATIONS(
    geodataServices,
    {
        {"No se puede conectar con el Catastro ({message}). Compruebe la conexión a internet.",
         "Cannot connect to the cadastre ({message}). Check the internet connection."},
        {"El Catastro ha respondido con un error ({status}). Inténtelo más tarde.",
         "The cadastre answered with an error ({status}). Try again later."},
        {"No hay ninguna parcela con la referencia {refcat}.",
         "There is no parcel with the reference {refcat}."},
        {"No hay ninguna parcela catastral en ese punto.",
         "There is no cadastral parcel at that point."},
        {"Ortofoto PNOA", "PNOA orthophoto"},
        {"Mapa base IGN", "IGN base map"},
        {"Mapa topográfico IGN", "IGN topographic map"},
        {"El servicio no ha devuelto una imagen: {text}.",
         "The service did not return a picture: {text}."},
        {"respuesta vacía", "empty reply"},
        {"el servicio ha respondido con un error ({status})",
         "the service answered with an error ({status})"},
        {"sin conexión", "no connection"},
    });

namespace {

// The body of a 2xx reply, decoded; the cadastre's messages for anything else.
Task<std::string> cadastreText(net::HttpClient& client, std::string url, const ReplyWait& wait) {
  net::HttpResponse r;
  net::HttpRequest request{.url = std::move(url)};
  Completion<net::HttpResponse> sent = client.send(std::move(request));
  // Only network errors are translated here; any other exception that wait throws passes through
  // to the caller unchanged.
  try {
    r = co_await wait(sent);
  } catch (const net::HttpError& e) {
    throw DocumentError(
        t("No se puede conectar con el Catastro ({message}). Compruebe la conexión a internet.",
          {{"message",
            e.kind() == net::HttpErrorKind::Offline ? t("sin conexión") : std::string(e.what())}}));
  }
  if (!r.ok())
    throw DocumentError(t("El Catastro ha respondido con un error ({status}). Inténtelo más tarde.",
                          {{"status", r.status}}));
  co_return decodeReply(r.body);
}

// An address without a readable host gives an empty string instead of an error.
std::string hostOf(const std::string& url) {
  return net::urlHost(url).value_or("");
}

// Joins the text directly inside the node, not that of nested elements, and trims blanks at both
// ends. A null node has no children and gives "", so the result of findLocal can be passed in
// unchecked.
std::string trimmedText(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// Depth-first search below n, in document order, that ignores namespace prefixes: "gml:pos"
// matches "pos". Returns a null node when nothing matches; n itself is not compared.
pugi::xml_node findLocal(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view s = c.name();
    if (const std::size_t colon = s.rfind(':'); colon != std::string_view::npos)
      s.remove_prefix(colon + 1);
    if (s == name) return c;
    if (auto d = findLocal(c, name)) return d;
  }
  return {};
}

}  // namespace

// Built from the same ServiceHosts as the request addresses, so changing a host there changes what
// is allowed along with it.
net::AllowList serviceAllowList(const ServiceHosts& hosts) {
  net::AllowList list;
  list.allow(hostOf(hosts.cadastre));
  list.allow(hostOf(hosts.maps));
  return list;
}

// The simplest wait function: it awaits the reply and adds nothing.
Task<net::HttpResponse> plainWait(Completion<net::HttpResponse> reply) {
  co_return co_await reply;
}

std::string storedQueryUrl(const ServiceHosts& hosts, std::string_view storedQuery,
                           std::string_view refcat, int epsg) {
  // GetParcel is served by the address ending in wfsCP.aspx; any other stored query goes to
  // wfsBU.aspx, so a new parcel query would need its own case here.
  const std::string kind = storedQuery == "GetParcel" ? "CP" : "BU";
  return hosts.cadastre + "/INSPIRE/wfs" + kind +
         ".aspx?service=wfs&version=2.0.0&request=GetFeature&STOREDQUERY_ID=" +
         std::string(storedQuery) + "&REFCAT=" + net::urlEncode(refcat) +
         "&SRSNAME=" + net::urlEncode("urn:ogc:def:crs:EPSG::" + std::to_string(epsg));
}

std::string parcelAtPointUrl(const ServiceHosts& hosts, int epsg, Point2 p) {
  return hosts.cadastre +
         "/ovcservweb/OVCSWLocalizacionRC/OVCCoordenadas.asmx/Consulta_RCCOOR?SRS=" +
         net::urlEncode("EPSG:" + std::to_string(epsg)) + "&Coordenada_X=" + fixedText(p.x, 2) +
         "&Coordenada_Y=" + fixedText(p.y, 2);
}

// Returns the parcel followed by its buildings and building parts. Without a parcel there is no
// result, whereas missing buildings merely make it shorter.
Task<CadastreGml> fetchParcel(net::HttpClient& client, const ServiceHosts& hosts,
                              std::string refcat, int epsg, ReplyWait wait) {
  // The three queries go out together; the parcel's reply decides.
  auto query = [&](std::string_view id) {
    net::HttpRequest request{.url = storedQueryUrl(hosts, id, refcat, epsg)};
    return client.send(std::move(request));
  };
  // All three are sent before the first wait, so the total time is close to that of the slowest
  // reply and not to the sum.
  Completion<net::HttpResponse> parcel = query("GetParcel");
  Completion<net::HttpResponse> buildings = query("GetBuildingByParcel");
  Completion<net::HttpResponse> parts = query("GetBuildingPartByParcel");
  net::HttpResponse r;
  try {
    r = co_await wait(parcel);
  } catch (const net::HttpError& e) {
    // The function is about to leave without awaiting the two building replies, so they are
    // settled with the same error instead of being left pending. Each early exit below does this
    // too.
    buildings.reject(std::make_exception_ptr(e));
    parts.reject(std::make_exception_ptr(e));
    throw DocumentError(
        t("No se puede conectar con el Catastro ({message}). Compruebe la conexión a internet.",
          {{"message",
            e.kind() == net::HttpErrorKind::Offline ? t("sin conexión") : std::string(e.what())}}));
  } catch (...) {
    // Whatever else wait may throw is passed on as it is, after settling the other two.
    buildings.reject(std::current_exception());
    parts.reject(std::current_exception());
    throw;
  }
  if (!r.ok()) {
    buildings.reject(std::make_exception_ptr(std::runtime_error("")));
    parts.reject(std::make_exception_ptr(std::runtime_error("")));
    throw DocumentError(t("El Catastro ha respondido con un error ({status}). Inténtelo más tarde.",
                          {{"status", r.status}}));
  }
  CadastreGml gml = readCadastreGml(decodeReply(r.body));
  // A successful status is not enough: the reply may hold no parcel, and that is how an unknown
  // reference shows up.
  bool any = false;
  for (const auto& f : gml.features) any |= f.kind == CadastralKind::Parcel;
  if (!any) {
    buildings.reject(std::make_exception_ptr(std::runtime_error("")));
    parts.reject(std::make_exception_ptr(std::runtime_error("")));
    throw DocumentError(
        t("No hay ninguna parcela con la referencia {refcat}.", {{"refcat", refcat}}));
  }
  for (Completion<net::HttpResponse>* other : {&buildings, &parts}) {
    // The try is inside the loop so that a failed buildings reply does not prevent the parts from
    // being read. Exceptions of other types still leave the function.
    try {
      const net::HttpResponse b = co_await wait(*other);
      if (!b.ok()) continue;
      CadastreGml more = readCadastreGml(decodeReply(b.body));
      // Parcels in these replies are skipped, so the parcel from the first query is not added
      // twice.
      for (auto& f : more.features)
        if (f.kind != CadastralKind::Parcel) gml.features.push_back(std::move(f));
    } catch (const net::HttpError&) {
    } catch (const DocumentError&) {
      // Building replies that fail are left out.
    }
  }
  co_return gml;
}

// Asks for the parcel in degrees (EPSG 4258), because its zone is not yet known, and picks the
// zone from its reference point. If the reply has no such point, the answer is 25830.
Task<int> fetchParcelZone(net::HttpClient& client, const ServiceHosts& hosts, std::string refcat,
                          ReplyWait wait) {
  const std::string text =
      co_await cadastreText(client, storedQueryUrl(hosts, "GetParcel", refcat, 4258), wait);
  const std::optional<Point2> p = referencePointInDegrees(text);
  co_return p ? cadastreZone(p->x, p->y) : 25830;
}

Task<ParcelAtPoint> fetchParcelAt(net::HttpClient& client, const ServiceHosts& hosts, int epsg,
                                  Point2 p, ReplyWait wait) {
  const std::string text = co_await cadastreText(client, parcelAtPointUrl(hosts, epsg, p), wait);
  pugi::xml_document doc;
  doc.load_string(text.c_str());
  ParcelAtPoint out;
  // The reference arrives in two pieces that are joined. If both are missing, the service's own
  // explanation becomes the reason, or a general message when it gives none, so the result carries
  // either a reference or a reason.
  const std::string pc1 = trimmedText(findLocal(doc, "pc1")),
                    pc2 = trimmedText(findLocal(doc, "pc2"));
  if (!pc1.empty() || !pc2.empty()) {
    out.refcat = pc1 + pc2;
    out.address = trimmedText(findLocal(doc, "ldt"));
  } else {
    out.reason = trimmedText(findLocal(doc, "des"));
    if (out.reason.empty()) out.reason = t("No hay ninguna parcela catastral en ese punto.");
  }
  co_return out;
}

// The addresses are built on hosts.maps, one of the two hosts serviceAllowList lets through. Names
// are translated at the time of the call, so a list kept by the caller does not follow a later
// change of language.
std::vector<MapService> mapPresets(const ServiceHosts& hosts) {
  return {
      {t("Ortofoto PNOA"), hosts.maps + "/wms-inspire/pnoa-ma", "OI.OrthoimageCoverage",
       "image/jpeg", "PNOA cedido por © Instituto Geográfico Nacional", "ortofoto"},
      {t("Mapa base IGN"), hosts.maps + "/wms-inspire/ign-base", "IGNBaseTodo", "image/png",
       "© Instituto Geográfico Nacional", "mapa"},
      {t("Mapa topográfico IGN"), hosts.maps + "/wms-inspire/mapa-raster", "mtn_rasterizado",
       "image/jpeg", "MTN © Instituto Geográfico Nacional", "topografico"},
  };
}

// Builds a WMS 1.3.0 request. The box goes as minX, minY, maxX, maxY, which matches systems with
// easting first, such as the UTM ones.
std::string getMapUrl(const MapService& s, int epsg, const Bounds& b, int width, int height) {
  // Trailing separators are removed first, so an address ending in "?" does not get two. One that
  // already has parameters, such as "wms?map=a&", continues with "&".
  std::string url = s.url;
  while (!url.empty() && (url.back() == '?' || url.back() == '&')) url.pop_back();
  url += url.find('?') == std::string::npos ? "?" : "&";
  url += "SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=" + net::urlEncode(s.layer) +
         "&STYLES=&CRS=" + net::urlEncode("EPSG:" + std::to_string(epsg)) +
         "&BBOX=" + fixedText(b.minX, 2) + "," + fixedText(b.minY, 2) + "," + fixedText(b.maxX, 2) +
         "," + fixedText(b.maxY, 2) + "&WIDTH=" + std::to_string(width) +
         "&HEIGHT=" + std::to_string(height) + "&FORMAT=" + net::urlEncode(s.format);
  if (s.format == "image/png") url += "&TRANSPARENT=FALSE";
  return url;
}

// Goes by the first bytes of the body, since servers may send an error text with a successful
// status. Anything that starts as neither JPEG nor PNG is taken as an error, and its text goes
// into the exception.
MapImage mapImageOf(const std::string& body) {
  if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
      static_cast<unsigned char>(body[1]) == 0xD8)
    return {body, "jpg"};
  if (body.size() >= 4 && body.compare(0, 4, "\x89PNG") == 0) return {body, "png"};
  // An explanation is expected near the start, so a large unknown body is not parsed whole. If the
  // cut breaks the XML, the parse fails and the tag stripping below takes over.
  const std::string head = body.substr(0, 4000);
  std::string text;
  pugi::xml_document doc;
  if (doc.load_string(head.c_str(), pugi::parse_default | pugi::parse_cdata)) {
    // The element names WMS and OWS errors use, tried in this order; an empty one lets the next be
    // tried.
    for (const char* name : {"ServiceException", "ExceptionText"})
      if (auto n = findLocal(doc, name)) {
        text = trimmedText(n);
        if (!text.empty()) break;
      }
  }
  if (text.empty()) {
    // The bytes without tags, blanks collapsed, at most 200 characters.
    bool inTag = false, blank = false;
    // "<p>Error  500</p>" becomes "Error 500": characters from "<" to ">" are dropped, leading
    // blanks are skipped and a run of blanks leaves one space.
    for (char c : head) {
      if (c == '<') inTag = true;
      if (!inTag) {
        const bool b = std::isspace(static_cast<unsigned char>(c));
        if (b && (blank || text.empty())) continue;
        text.push_back(b ? ' ' : c);
        blank = b;
      }
      if (c == '>') inTag = false;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() > 200) {
      // The limit counts bytes, so the cut moves back while it falls on a UTF-8 continuation byte.
      // If a two-byte letter occupies bytes 199 and 200, the text ends at 199 and the letter is
      // dropped whole.
      std::size_t n = 200;
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      text.resize(n);
    }
  }
  if (text.empty()) text = t("respuesta vacía");
  throw DocumentError(t("El servicio no ha devuelto una imagen: {text}.", {{"text", text}}));
}

// Rethrows the stored exception to find out its type, so error must not be null. HttpError comes
// first because its kind tells a lack of connection apart; an exception with an empty message is
// also reported as no connection.
std::string mapFailureReason(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const net::HttpError& e) {
    return e.kind() == net::HttpErrorKind::Offline ? t("sin conexión") : std::string(e.what());
  } catch (const std::exception& e) {
    return e.what()[0] ? std::string(e.what()) : t("sin conexión");
  }
}

}  // namespace tessaro::geodata
