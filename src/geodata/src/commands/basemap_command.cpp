// BASEMAP: a map background from a WMS service as an IMAGE under the visible area, with the
// service's attribution; or the removal of the backgrounds.

#include "geodata_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/geodata/services.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"

namespace tessaro::geodata {

TESSARO_TRANSLATIONS(
    geodataBasemap,
    {
        {"Mapa de fondo", "Map background"},
        {"{n} mapas de fondo quitados.", "{n} map backgrounds removed."},
        {"{n} mapa de fondo quitado.", "{n} map background removed."},
        {"El dibujo no tiene mapas de fondo.", "The drawing has no map backgrounds."},
        {"Dirección del servicio WMS (https://…)", "Address of the WMS service (https://…)"},
        {"La dirección tiene que empezar por https:// o http://.",
         "The address must start with https:// or http://."},
        {"Nombre de la capa del servicio", "Name of the service's layer"},
        {"Sistema de coordenadas del dibujo (código EPSG, por ejemplo 32719)",
         "Coordinate system of the drawing (EPSG code, for example 32719)"},
        {"Escriba el código EPSG con sus cifras, por ejemplo 32719.",
         "Type the EPSG code in figures, for example 32719."},
        {"Fondo: {host}", "Background: {host}"},
        {"No hay zona que cubrir: el dibujo está vacío y no hay vista.",
         "There is no area to cover: the drawing is empty and there is no view."},
        {"La zona que se ve es demasiado grande (más de 50 km): acérquese a la zona que quiere de "
         "fondo.",
         "The visible area is too large (more than 50 km): zoom in on the area you want as "
         "background."},
        {"Pidiendo {name} ({w} × {h} píxeles)…", "Requesting {name} ({w} × {h} pixels)…"},
        {"No se ha podido traer el mapa: {reason}.", "The map could not be fetched: {reason}."},
        {" Algunos servicios no dejan pedir desde otros programas.",
         " Some services do not allow requests from other programs."},
        {" Compruebe la conexión a internet.", " Check the internet connection."},
        {"La imagen del mapa no se puede leer.", "The map picture cannot be read."},
        {"{name} de fondo en la capa {layer} (EPSG:{code}). Fuente: {attribution}.",
         "{name} as background on the layer {layer} (EPSG:{code}). Source: {attribution}."},
        {"Al guardar el dibujo, la imagen se guarda a su lado. MAPAFONDO y Quitar la quita; para "
         "otra zona, encuádrela y vuelva a pedirla.",
         "When the drawing is saved, the picture is saved beside it. BASEMAP and Remove removes "
         "it; for another area, frame it and ask again."},
    });

// The first three values select an entry of mapPresets by position in basemap, OtherWms takes a
// typed service, and Remove ends in removeBackgrounds without any request being sent.
enum class BasemapOption { Orthophoto, Map, Topographic, OtherWms, Remove };
TESSARO_KEYWORDS(BasemapOption,
                 {
                     {BasemapOption::Orthophoto, {"Ortofoto", "O"}, {"Orthophoto", "O"}},
                     {BasemapOption::Map, {"Mapa", "M"}, {"Map", "M"}},
                     {BasemapOption::Topographic, {"Topográfico", "T"}, {"Topographic", "T"}},
                     {BasemapOption::OtherWms, {"OtroWMS", "W"}, {"OtherWMS", "W"}},
                     {BasemapOption::Remove, {"Quitar", "Q"}, {"Remove", "R"}},
                 });

namespace {

// Picks out what to delete by layer and type: each Image and each Text on kMapLayer goes,
// whichever run of the command put it there. Entities of other types on that layer stay.
Task<void> removeBackgrounds(CommandContext& ctx) {
  Drawing& doc = ctx.engine().drawing();
  // Handles are gathered first and removed afterwards, so the entity list does not change while
  // the loop walks over it.
  std::vector<Handle> gone;
  std::size_t images = 0;
  const Name layer(kMapLayer);
  for (const EntityPtr& e : doc.entities()) {
    if (e->layer != layer || !(e->is<Image>() || e->is<Text>())) continue;
    gone.push_back(e->handle);
    // Only images are counted, because a background is drawn as one image plus one attribution
    // text. Two backgrounds give four handles in gone but a count of 2 in the message.
    images += e->is<Image>();
  }
  if (gone.empty()) {
    ctx.log("El dibujo no tiene mapas de fondo.");
    co_return;
  }
  // One transaction covers all the removals, so they form a single change to the drawing.
  doc.transact("MAPAFONDO", [&](Transaction& tx) {
    for (const Handle& h : gone) tx.remove(h);
  });
  ctx.log(counted(images, "{n} mapas de fondo quitados.", "{n} mapa de fondo quitado."));
}

// The pixel size a PNG or JPEG header gives, if it can be read.
std::optional<ImageSize> pictureSize(const std::string& b) {
  // Goes through unsigned char because a plain char may be signed; a byte such as 0xFF would
  // otherwise turn negative and spoil the comparisons and shifts below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  // In a PNG the 8-byte signature is followed by the IHDR chunk's 4-byte length and 4-byte type,
  // so width starts at byte 16 and height at byte 20, both big-endian. The 24 bytes asked for here
  // are just enough to read both.
  if (b.size() >= 24 && b.compare(0, 4, "\x89PNG") == 0) {
    const auto be32 = [&](std::size_t i) {
      return double((std::uint32_t(byte(i)) << 24) | (std::uint32_t(byte(i + 1)) << 16) |
                    (std::uint32_t(byte(i + 2)) << 8) | byte(i + 3));
    };
    return ImageSize{be32(16), be32(20)};
  }
  // Walks the JPEG segments from just after the two-byte start marker. The bound i + 9 < size
  // covers the furthest byte read below, i + 8.
  for (std::size_t i = 2; i + 9 < b.size();) {
    if (byte(i) != 0xFF) return std::nullopt;
    const unsigned char marker = byte(i + 1);
    // The segment length is big-endian and includes its own two bytes but not the two of the
    // marker, hence the step of 2 + len. A length of 16 moves i on by 18. Even a length of 0
    // advances by 2, so the loop ends.
    const std::size_t len = (std::size_t(byte(i + 2)) << 8) | byte(i + 3);
    // The markers C0 to CF are frame headers, except C4, C8 and CC, which carry other data. In a
    // frame header the height comes before the width, at i + 5 and i + 7, so the two are swapped
    // here to fill ImageSize as width, height.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return ImageSize{double((byte(i + 7) << 8) | byte(i + 8)),
                       double((byte(i + 5) << 8) | byte(i + 6))};
    i += 2 + len;
  }
  return std::nullopt;
}

// The area to cover: the visible part of the view, or without a view the drawing's extents.
std::optional<Bounds> areaToCover(CommandEngine& engine) {
  // The view's hook may be unset, return nothing or return an empty area; in each of these cases
  // the drawing's extents are used instead.
  if (engine.visibleArea)
    if (auto b = engine.visibleArea(); b && !b->empty()) return b;
  Bounds all;
  engine.drawing().forEachEntity([&](const EntityPtr& e) {
    // Entities that belong to a layout are left out, so they cannot stretch the extents.
    if (e->layout()) return;
    const Bounds b = geom::entityBounds(*e);
    if (b.empty()) return;
    geom::extend(all, b);
  });
  // Extents without width or height count as no area. A drawing holding a single horizontal line
  // gives nullopt, and basemap, which divides by the longer side, then stops with its message.
  if (all.empty() || all.maxX <= all.minX || all.maxY <= all.minY) return std::nullopt;
  return all;
}

}  // namespace

// Runs in stages: choose the service and the EPSG code, work out the area in metres, fetch the
// picture, check it, and only then touch the drawing in one transaction. A cancelled or failed
// request therefore leaves the drawing as it was. Failures leave as DocumentError with translated
// text, while declining one of the command's own questions simply ends it.
Task<void> basemap(CommandContext& ctx, GeodataState& state) {
  const std::vector<BasemapOption> options{BasemapOption::Orthophoto, BasemapOption::Map,
                                           BasemapOption::Topographic, BasemapOption::OtherWms,
                                           BasemapOption::Remove};
  auto askOption = ctx.getKeyword("Mapa de fondo", options, BasemapOption::Orthophoto);
  const std::optional<BasemapOption> option = co_await std::move(askOption);
  if (!option) co_return;
  if (*option == BasemapOption::Remove) {
    co_await removeBackgrounds(ctx);
    co_return;
  }

  MapService service;
  // Both branches below assign the code before it is used, so this starting value does not reach
  // the request.
  int epsg = 25830;
  std::optional<std::string> typedHost;
  const bool other = *option == BasemapOption::OtherWms;
  if (other) {
    std::string url;
    for (;;) {
      auto ask = ctx.getText("Dirección del servicio WMS (https://…)");
      const std::optional<std::string> typed = co_await std::move(ask);
      if (!typed) co_return;
      // Both the scheme and a host that urlHost can extract are required; otherwise the question
      // is asked again. The host is dereferenced further down, which relies on this check.
      if ((typed->starts_with("https://") || typed->starts_with("http://")) &&
          net::urlHost(*typed)) {
        url = *typed;
        break;
      }
      ctx.log("La dirección tiene que empezar por https:// o http://.");
    }
    auto askLayer = ctx.getText("Nombre de la capa del servicio");
    const std::optional<std::string> layer = co_await std::move(askLayer);
    if (!layer || layer->empty()) co_return;
    // The zone remembered for this drawing is offered as the default, or 25830 if there is none.
    // The code typed here serves this request only and is not stored in the state.
    const std::string shownZone = std::to_string(state.zone(ctx.engine()).value_or(25830));
    for (;;) {
      auto ask = ctx.getText("Sistema de coordenadas del dibujo (código EPSG, por ejemplo 32719)",
                             shownZone);
      const std::optional<std::string> typed = co_await std::move(ask);
      if (!typed) co_return;
      // Four or five characters, digits only, keep std::stoi from throwing or overflowing: the
      // largest value that passes is 99999. An answer such as 327a9 is refused.
      const bool digits = (typed->size() == 4 || typed->size() == 5) &&
                          typed->find_first_not_of("0123456789") == std::string::npos;
      if (digits) {
        epsg = std::stoi(*typed);
        break;
      }
      ctx.log("Escriba el código EPSG con sus cifras, por ejemplo 32719.");
    }
    typedHost = net::urlHost(url);
    service = {*layer, url, *layer, "image/png", t("Fondo: {host}", {{"host", *typedHost}}), "wms"};
  } else {
    const std::vector<MapService> presets = mapPresets(state.setup().hosts);
    // Relies on the order of mapPresets: 0 is the orthophoto, 1 the map, 2 the topographic map.
    // Reordering that list would silently swap the services behind the options.
    service = presets[*option == BasemapOption::Orthophoto ? 0
                      : *option == BasemapOption::Map      ? 1
                                                           : 2];
    // A zone already known for this drawing is used without asking. Otherwise askZone asks and
    // also remembers the answer for the next command.
    if (auto z = state.zone(ctx.engine()))
      epsg = *z;
    else
      epsg = co_await askZone(ctx, state);
  }

  Drawing& doc = ctx.engine().drawing();
  const std::optional<Bounds> area = areaToCover(ctx.engine());
  if (!area) throw DocumentError(t("No hay zona que cubrir: el dibujo está vacío y no hay vista."));
  // perMetre is the number of drawing units in a metre. The request needs metres, so the area is
  // divided by it: in a millimetre drawing, with perMetre 1000, an x of 440000000 becomes 440000.
  // The area itself stays in drawing units for placing the image later.
  const MetreUnits units = metreUnits(doc);
  const double s = units.perMetre;
  const Bounds metres{area->minX / s, area->minY / s, area->maxX / s, area->maxY / s};
  const double w = metres.maxX - metres.minX, h = metres.maxY - metres.minY;
  if (w > 50000)
    throw DocumentError(
        t("La zona que se ve es demasiado grande (más de 50 km): acérquese a la zona que quiere de "
          "fondo."));
  // The longer side gets 2048 pixels and the other keeps the proportion: 1000 m by 500 m asks for
  // 2048 by 1024. The minimum of 1 keeps a very thin strip from rounding to zero pixels.
  const int pxW = w >= h ? 2048 : std::max(1, static_cast<int>(std::lround(2048 * w / h)));
  const int pxH = w >= h ? std::max(1, static_cast<int>(std::lround(2048 * h / w))) : 2048;

  ctx.log(
      t("Pidiendo {name} ({w} × {h} píxeles)…", {{"name", service.name}, {"w", pxW}, {"h", pxH}}));
  // A typed service's host is allowed for this run's requests only.
  const std::shared_ptr<net::HttpClient> client = state.client(ctx, typedHost);
  net::HttpRequest request{.url = getMapUrl(service, epsg, metres, pxW, pxH)};
  request.timeoutMs = state.setup().timeoutMs;
  Completion<net::HttpResponse> sent = client->send(std::move(request));
  const std::string advice = other ? t(" Algunos servicios no dejan pedir desde otros programas.")
                                   : t(" Compruebe la conexión a internet.");
  net::HttpResponse reply;
  std::exception_ptr failure;
  try {
    // Cancelling passes through unchanged, so it is not reported as a failed download. Any other
    // exception is kept and turned into a DocumentError with a readable reason and the advice for
    // the kind of service.
    reply = co_await ctx.wait(sent);
  } catch (const CancelError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    throw DocumentError(
        t("No se ha podido traer el mapa: {reason}.", {{"reason", mapFailureReason(failure)}}) +
        advice);
  // A reply can arrive and still carry an HTTP error status, which the exception path above does
  // not see.
  if (!reply.ok())
    throw DocumentError(t("No se ha podido traer el mapa: {reason}.",
                          {{"reason", t("el servicio ha respondido con un error ({status})",
                                        {{"status", reply.status}})}}) +
                        advice);
  const MapImage picture = mapImageOf(reply.body);
  // The size is read from the picture itself and not taken from the request, because the scale of
  // the image is computed from it. A header that cannot be read stops the command before the
  // drawing changes.
  const std::optional<ImageSize> size = pictureSize(picture.bytes);
  if (!size || size->w <= 0 || size->h <= 0)
    throw DocumentError(t("La imagen del mapa no se puede leer."));
  const std::string name =
      "mapa-" + service.fileTag + "-" + clockText("%Y%m%d%H%M%S", true) + "." + picture.extension;
  // The name given to attachImage is the same one stored in img.path, so the entity and the
  // picture's bytes are tied by it. The hook is optional.
  if (ctx.engine().attachImage) ctx.engine().attachImage(name, picture.bytes);

  const double width = area->maxX - area->minX;
  // The text height follows the width of the area: 1000 units wide gives letters 4 units high. The
  // lower limit keeps the height above zero for tiny areas.
  const double textHeight = std::max(width / 250, 1e-6);
  doc.transact("MAPAFONDO", [&](Transaction& tx) {
    applyMetreUnits(tx, units);
    ensureLayer(tx, kMapLayer, 8);
    const EntityProps onMap{.layer = Name(kMapLayer)};
    Image img;
    // The image is anchored at the lower left corner of the area in drawing units, with u and v as
    // the steps of one pixel.
    img.p = {area->minX, area->minY};
    // The same step serves both directions, so pixels stay square. An area 1024 units wide with a
    // picture of 2048 by 1000 pixels gives a step of 0.5 and an image 500 units high.
    const double pixel = width / size->w;
    img.u = {pixel, 0};
    img.v = {0, pixel};
    img.size = *size;
    img.path = name;
    const Handle image = tx.add(std::move(img), onMap)->handle;
    const Handle text = tx.add(labelText(doc, {area->minX + textHeight, area->minY + textHeight},
                                         service.attribution, textHeight, 0, 1),
                               onMap)
                            ->handle;
    // The order matters: the text goes to the back first and the image after it, so the image ends
    // up behind its attribution and both lie behind the rest of the drawing.
    tx.moveDrawOrder({text}, DrawOrderMove::Back);
    tx.moveDrawOrder({image}, DrawOrderMove::Back);
  });
  ctx.log(t("{name} de fondo en la capa {layer} (EPSG:{code}). Fuente: {attribution}.",
            {{"name", service.name},
             {"layer", kMapLayer},
             {"code", epsg},
             {"attribution", service.attribution}}));
  ctx.log(
      "Al guardar el dibujo, la imagen se guarda a su lado. MAPAFONDO y Quitar la quita; para otra "
      "zona, encuádrela y vuelva a pedirla.");
}

}  // namespace tessaro::geodata
