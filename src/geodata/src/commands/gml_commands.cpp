// GMLIMPORT (the cadastre's GML files) and GMLEXPORT (parcels drawn by the user as the
// parcel GML of the cadastre's graphic validation).

#include "geodata_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/dxf/file_writer.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geodata/parcel_gml.h"
#include "tessaro/gis/epsg.h"

namespace tessaro::geodata {

// The Spanish texts double as lookup keys: the calls below pass the same strings, placeholders
// such as {file} and {n} included, so a message reworded in one place has to be reworded in the
// other.
TESSARO_TRANSLATIONS(
    geodataGml,
    {
        {"Archivo GML del Catastro", "Cadastre GML file"},
        {"GML del Catastro", "Cadastre GML"},
        {"{file} no tiene parcelas ni edificios del Catastro.",
         "{file} has no parcels or buildings of the cadastre."},
        {"Designe las polilíneas cerradas de las parcelas (las que quedan dentro de otra son "
         "huecos)",
         "Select the closed polylines of the parcels (those inside another are holes)"},
        {"{n} objeto no es una polilínea cerrada y no cuenta.",
         "{n} object is not a closed polyline and does not count."},
        {"{n} objetos no son polilíneas cerradas y no cuentan.",
         "{n} objects are not closed polylines and do not count."},
        {"Hace falta al menos una polilínea cerrada.", "At least one closed polyline is needed."},
        {"Una de las polilíneas se cruza consigo misma: el Catastro no la acepta. Corríjala y "
         "vuelva a probar.",
         "One of the polylines crosses itself: the cadastre does not accept it. Correct it and "
         "try again."},
        {"Parcela {i} de {n} ({area})", "Parcel {i} of {n} ({area})"},
        {"Parcela de {area}", "Parcel of {area}"},
        {"{label}: referencia catastral si ya existe, o Intro si es nueva",
         "{label}: cadastral reference if it exists, or Enter if it is new"},
        {"Escriba una referencia catastral de 14 caracteres, o Intro para una parcela nueva.",
         "Type a cadastral reference of 14 characters, or Enter for a new parcel."},
        {"Archivo GML que guardar", "GML file to save"},
        {"GML de parcela catastral", "Cadastral parcel GML"},
        {"No se ha podido guardar {file}: {reason}", "Could not save {file}: {reason}"},
        {"{file} guardado: {n} parcela en {zone} (EPSG:{code}), {areas}.",
         "{file} saved: {n} parcel in {zone} (EPSG:{code}), {areas}."},
        {"{file} guardado: {n} parcelas en {zone} (EPSG:{code}), {areas}.",
         "{file} saved: {n} parcels in {zone} (EPSG:{code}), {areas}."},
        {"Antes de llevarlo a la notaría o al Registro, compruébelo con la validación gráfica de "
         "la Sede Electrónica del Catastro.",
         "Before taking it to the notary or the Land Registry, check it with the graphic "
         "validation of the cadastre's online office."},
    });

// Asks for a file, parses it and hands the features to drawCadastre. Cancelling the file question
// ends the command with nothing read, and a file that parses to no features stops with an error
// before anything is drawn.
Task<void> gmlImport(CommandContext& ctx, GeodataState& state) {
  const FileRequest request{.filter = {"GML del Catastro", {"gml", "xml"}}};
  auto chosen = ctx.getFile("Archivo GML del Catastro", request);
  const std::optional<std::string> path = co_await std::move(chosen);
  if (!path) co_return;
  const std::string name = baseFileName(*path);
  const CadastreGml gml = readCadastreGml(decodeReply(readFileBytes(*path)));
  if (gml.features.empty())
    throw DocumentError(t("{file} no tiene parcelas ni edificios del Catastro.", {{"file", name}}));
  // The file's system is remembered only when cadastreZoneName knows it, that is 25829, 25830,
  // 25831 or 32628. With another code, or none in the file, remember stays empty while the drawing
  // still goes ahead.
  std::optional<int> remember;
  if (gml.epsg && cadastreZoneName(*gml.epsg)) remember = gml.epsg;
  drawCadastre(ctx, state, gml, name, remember);
}

namespace {

// The parcel drawn as the preview of its question, in drawing units.
Preview parcelPreview(const CadastralPolygon& poly, double perMetre) {
  Preview p;
  auto ring = [&](const Ring& r) {
    LwPolyline pl;
    pl.closed = true;
    // Rings are held in metres, so the coordinates are multiplied back by the factor gmlExport
    // divided them by; without this the preview would miss the user's polylines in a drawing that
    // is not in metres.
    for (const Point2& q : r) pl.vertices.push_back({q.x * perMetre, q.y * perMetre, 0});
    p.geometry.push_back(makeEntity(std::move(pl)));
  };
  ring(poly.outer);
  for (const Ring& h : poly.holes) ring(h);
  return p;
}

}  // namespace

// Turns selected polylines into rings in metres, nests them into polygons with holes, asks for the
// zone and then for one reference per polygon, and writes the file last. The geometry checks come
// before the questions, so a bad polyline is refused before the user has typed anything.
Task<void> gmlExport(CommandContext& ctx, GeodataState& state) {
  Drawing& doc = ctx.engine().drawing();
  auto select = ctx.getSelection(
      "Designe las polilíneas cerradas de las parcelas (las que quedan dentro de otra son "
      "huecos)");
  const std::vector<Handle> handles = co_await std::move(select);
  // An empty selection leaves quietly, whereas a selection without one usable polyline reaches the
  // error further down.
  if (handles.empty()) co_return;
  const double perMetre = unitsPerMetre(doc);
  std::vector<Ring> rings;
  std::size_t other = 0;
  for (const Handle& h : handles) {
    const EntityPtr e = doc.entity(h);
    const auto* pl = e ? e->as<LwPolyline>() : nullptr;
    // A handle that no longer gives an entity counts as unusable, like an open polyline. Two
    // vertices are refused even when arcs between them would enclose an area.
    if (!pl || !pl->closed || pl->vertices.size() < 3) {
      ++other;
      continue;
    }
    // Arc segments become runs of points here, because the later steps, from the crossing test to
    // the GML, work on straight segments.
    Ring ring = bulgePoints(pl->vertices, true, 10);
    // From drawing units to metres: with perMetre = 1000, a vertex at x = 25000 becomes 25. Areas,
    // nesting and the written coordinates all rely on this.
    for (Point2& p : ring) p = {p.x / perMetre, p.y / perMetre};
    rings.push_back(std::move(ring));
  }
  // Unusable objects are reported but do not stop the command as long as one ring is left.
  if (other > 0)
    ctx.log(counted(other, "{n} objetos no son polilíneas cerradas y no cuentan.",
                    "{n} objeto no es una polilínea cerrada y no cuenta."));
  if (rings.empty()) throw DocumentError(t("Hace falta al menos una polilínea cerrada."));
  for (const Ring& r : rings)
    if (selfCrossing(r))
      throw DocumentError(
          t("Una de las polilíneas se cruza consigo misma: el Catastro no la acepta. Corríjala y "
            "vuelva a probar."));
  // There can be fewer polygons than rings, since holes are folded into their parcel. They come
  // out from the largest outer ring to the smallest, and the numbers shown in the questions follow
  // that order.
  const std::vector<CadastralPolygon> polygons = nestRings(std::move(rings));

  // The zone only labels the coordinates: nothing here converts them, so the drawing must already
  // be in the system the user picks.
  const int zone = co_await askZone(ctx, state);
  std::vector<ParcelOut> parcels;
  // Runs parallel to polygons, with the same index; an empty string marks a new parcel.
  std::vector<std::string> references(polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const std::string area = squareMetres(polygonArea(polygons[i]));
    const std::string label = polygons.size() == 1
                                  ? t("Parcela de {area}", {{"area", area}})
                                  : t("Parcela {i} de {n} ({area})",
                                      {{"i", i + 1}, {"n", polygons.size()}, {"area", area}});
    // Repeats the question for this parcel until the answer is empty or a valid reference, so a
    // typing mistake does not lose the references already given.
    for (;;) {
      TextOptions<> opts;
      // The polygon is captured by value, so the preview keeps its own copy for as long as the
      // options live. The cursor point is ignored: the preview stays where the parcel is.
      opts.shown = [poly = polygons[i], perMetre](Point3) { return parcelPreview(poly, perMetre); };
      auto ask = ctx.getText(
          t("{label}: referencia catastral si ya existe, o Intro si es nueva", {{"label", label}}),
          std::nullopt, opts);
      const std::optional<std::string> typed = co_await std::move(ask);
      // No value and an empty text are treated alike: the parcel stays without a reference.
      if (!typed || typed->empty()) break;
      // The normalised form is stored, not the typed one, so 20 characters typed end up as the 14
      // that identify the parcel.
      if (auto r = normaliseRefcat(*typed)) {
        references[i] = *r;
        break;
      }
      ctx.log("Escriba una referencia catastral de 14 caracteres, o Intro para una parcela nueva.");
    }
  }
  // New parcels get the numbers 1, 2, 3... as identifiers. With references {"", R, ""} the results
  // are "1", R and "2", because a parcel with a reference does not use up a number.
  int next = 1;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    ParcelOut out;
    out.polygon = polygons[i];
    if (!references[i].empty()) {
      out.refcat = references[i];
      // The reference serves as identifier too, so the same reference typed for two parcels is
      // caught as a repeated identifier by checkParcels.
      out.localId = references[i];
    } else {
      // Looks at the references of all the polygons, including those still to come in this loop,
      // and at the identifiers already given out.
      auto used = [&](const std::string& id) {
        for (const std::string& r : references)
          if (r == id) return true;
        for (const ParcelOut& p : parcels)
          if (p.localId == id) return true;
        return false;
      };
      while (used(std::to_string(next))) ++next;
      out.localId = std::to_string(next++);
    }
    parcels.push_back(std::move(out));
  }
  // writeParcelGml does not validate its input, so this has to run first; it also comes before the
  // file question, so bad data never reaches the save dialog.
  checkParcels(parcels);
  const std::string gml = writeParcelGml(parcels, zone, clockText("%Y-%m-%d", false));

  // A single parcel with a reference proposes that reference as the file name; otherwise the
  // general name is offered.
  const bool named = parcels.size() == 1 && parcels.front().refcat;
  const FileRequest save{.mode = FileRequest::Mode::Save,
                         .filter = {"GML de parcela catastral", {"gml"}},
                         .defaultName = named ? *parcels.front().refcat + ".gml" : "parcelas.gml"};
  auto target = ctx.getFile("Archivo GML que guardar", save);
  const std::optional<std::string> path = co_await std::move(target);
  // Cancelling here discards the finished text, and no file is touched.
  if (!path) co_return;
  const std::string file = baseFileName(*path);
  // Any standard exception from the write is turned into a DocumentError that names the file and
  // keeps the original reason.
  try {
    writeFileReplacing(*path, gml);
  } catch (const std::exception& e) {
    throw DocumentError(
        t("No se ha podido guardar {file}: {reason}", {{"file", file}, {"reason", e.what()}}));
  }
  std::string areas;
  for (const ParcelOut& p : parcels) {
    if (!areas.empty()) areas += ", ";
    areas += squareMetres(polygonArea(p.polygon));
  }
  ctx.log(t(parcels.size() == 1 ? "{file} guardado: {n} parcela en {zone} (EPSG:{code}), {areas}."
                                : "{file} guardado: {n} parcelas en {zone} (EPSG:{code}), {areas}.",
            {{"file", file},
             {"n", parcels.size()},
             {"zone", cadastreZoneName(zone).value_or(gis::describeSystem(zone))},
             {"code", zone},
             {"areas", areas}}));
  ctx.log(
      "Antes de llevarlo a la notaría o al Registro, compruébelo con la validación gráfica de la "
      "Sede Electrónica del Catastro.");
}

}  // namespace tessaro::geodata
