// EXPORTGIS: drawing objects written as a zipped set of shapefiles (one per geometry class, in
// the drawing's UTM system), as GeoJSON or as KML (longitude and latitude).
#include <algorithm>
#include <cmath>

#include "geodata_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/dxf/file_writer.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/layout/mtext_codes.h"
#include "tessaro/gis/epsg.h"
#include "tessaro/gis/geojson.h"
#include "tessaro/gis/kml.h"
#include "tessaro/gis/shapefile.h"
#include "tessaro/zip/zip.h"

namespace tessaro::geodata {

// Turns drawing objects into GIS features in metres and writes them to one file. exportGis settles
// the format and the objects, passes each object through featureOf, joins features that share
// kind, layer and data, and builds the bytes in memory before saving. Shapefiles keep the
// drawing's coordinate system, while the other two formats go through inDegrees first. The system
// is looked up in the header, then in the zone held by GeodataState, and is asked for when both
// are empty; it has to be known before any bytes are built.
TESSARO_TRANSLATIONS(
    geodataGisExport,
    {
        {"Formato SIG", "GIS format"},
        {"Formato SIG (dibujo en {system})", "GIS format (drawing in {system})"},
        {"sistema de coordenadas", "coordinate system"},
        {"Designe lo que exportar (Intro: todo lo visible del dibujo)",
         "Select what to export (Enter: everything visible in the drawing)"},
        {"No hay líneas, polilíneas, puntos, textos ni bloques que exportar.",
         "There are no lines, polylines, points, texts or blocks to export."},
        {"Archivo SIG que guardar", "GIS file to save"},
        {"Shapefile (ZIP)", "Shapefile (ZIP)"},
        {"GeoJSON", "GeoJSON"},
        {"KML (Google Earth)", "KML (Google Earth)"},
        {"Exportados: puntos {a}, líneas {b}, polígonos {c} a {file} (un shapefile por clase, en "
         "{system}).",
         "Exported: points {a}, lines {b}, polygons {c} to {file} (one shapefile per class, in "
         "{system})."},
        {"Exportados: puntos {a}, líneas {b}, polígonos {c} a {file} (en longitud y latitud, "
         "WGS84).",
         "Exported: points {a}, lines {b}, polygons {c} to {file} (in longitude and latitude, "
         "WGS84)."},
        {"{n} objetos sin equivalente en SIG (sombreados, cotas, sólidos…) no se han exportado.",
         "{n} objects without a GIS equivalent (hatches, dimensions, solids…) have not been "
         "exported."},
        {"{n} objeto sin equivalente en SIG (sombreados, cotas, sólidos…) no se ha exportado.",
         "{n} object without a GIS equivalent (hatches, dimensions, solids…) has not been "
         "exported."},
        {"No se ha podido guardar {file}: {reason}", "Could not save {file}: {reason}"},
    });

// System is an answer to the format prompt but not a format: exportGis reacts by asking for the
// coordinate system and prompting again, so the format it goes on with is one of the other three.
enum class GisFormat { Shapefile, GeoJson, Kml, System };
TESSARO_KEYWORDS(GisFormat, {
                                {GisFormat::Shapefile, {"Shapefile", "S"}, {"Shapefile", "S"}},
                                {GisFormat::GeoJson, {"GeoJSON", "G"}, {"GeoJSON", "G"}},
                                {GisFormat::Kml, {"KML", "K"}, {"KML", "K"}},
                                {GisFormat::System, {"Sistema", "I"}, {"System", "Y"}},
                            });

namespace {

using gis::Feature;
using gis::FeatureKind;
using gis::GisPoint;
using gis::Part;

// Divides drawing units by perMetre to get metres: with 1000 units to the metre, x = 5000 becomes
// 5. A given z is scaled the same way and set on all points; without it the points have no height,
// which is not the same as a height of 0.
Part partOf(const std::vector<Point2>& pts, double perMetre, std::optional<double> z = {}) {
  Part out;
  for (const Point2& p : pts)
    out.push_back(
        {p.x / perMetre, p.y / perMetre, z ? std::optional(*z / perMetre) : std::nullopt});
  return out;
}

// The feature of one object (without its `capa` and data), or none for objects GIS files
// have no equivalent of.
std::optional<Feature> featureOf(const Entity& e, double u) {
  Feature f;
  // An elevation of 0 counts as none, so such objects leave without heights. Line, Polyline3D and
  // Point take their heights from their own z instead.
  const std::optional<double> elevation =
      e.ocs() && e.ocs()->elevation != 0 ? std::optional(e.ocs()->elevation) : std::nullopt;
  auto line = [&](Part p) {
    f.kind = FeatureKind::Line;
    f.parts.push_back(std::move(p));
  };
  auto polygon = [&](Part p) {
    f.kind = FeatureKind::Polygon;
    f.parts.push_back(std::move(p));
  };
  if (const auto* l = e.as<Line>()) {
    Part p{{l->a.x / u, l->a.y / u, std::nullopt}, {l->b.x / u, l->b.y / u, std::nullopt}};
    if (l->z) {
      p[0].z = (*l->z)[0] / u;
      p[1].z = (*l->z)[1] / u;
    }
    line(std::move(p));
  } else if (const auto* lw = e.as<LwPolyline>()) {
    geom::Polyline pts;
    if (!lw->vertices.empty()) pts.push_back({lw->vertices[0].x, lw->vertices[0].y});
    const std::size_t n = lw->vertices.size();
    // Closing adds one segment: 4 vertices give 4 segments when closed and 3 when open, and the
    // modulo below leads the last one back to vertex 0. The test on n keeps n - 1 from wrapping
    // round on an empty polyline, since the type is unsigned.
    const std::size_t segments = lw->closed ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; i < segments; ++i) {
      const BulgePoint& a = lw->vertices[i];
      const BulgePoint& b = lw->vertices[(i + 1) % n];
      geom::appendBulgeSegment(pts, {a.x, a.y}, {b.x, b.y}, a.bulge);
    }
    // Polygon rings leave without a repeated first point, so the copy made by the closing segment
    // is removed. With fewer than three vertices the object goes out as a line that ends where it
    // began.
    if (lw->closed && n >= 3) {
      if (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
      polygon(partOf(pts, u, elevation));
    } else {
      if (lw->closed && !pts.empty() && !(pts.back() == pts.front())) pts.push_back(pts.front());
      line(partOf(pts, u, elevation));
    }
  } else if (const auto* p3 = e.as<Polyline3D>()) {
    Part part;
    for (const Point3& v : p3->vertices) part.push_back({v.x / u, v.y / u, v.z / u});
    // No closing segment was added here, so a ring is ready as it stands, while a closed pair of
    // vertices needs its first point repeated to become a line back to its start.
    if (p3->closed && part.size() >= 3) {
      polygon(std::move(part));
    } else {
      if (p3->closed && !part.empty()) part.push_back(part.front());
      line(std::move(part));
    }
  } else if (const auto* c = e.as<Circle>()) {
    // The three formats have no curves, so circles, arcs, ellipses and splines leave as chains of
    // short straight segments.
    geom::Polyline pts = geom::flattenCircle(c->c, c->r);
    if (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
    polygon(partOf(pts, u, elevation));
  } else if (const auto* a = e.as<Arc>()) {
    line(partOf(geom::flattenArc({a->c, a->r, a->start, a->end}), u, elevation));
  } else if (const auto* el = e.as<Ellipse>()) {
    const geom::EllipseGeom g{el->c, el->major, el->ratio, el->start, el->end};
    geom::Polyline pts = geom::flattenEllipse(g);
    if (geom::ellipseClosed(g)) {
      if (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
      polygon(partOf(pts, u, elevation));
    } else {
      line(partOf(pts, u, elevation));
    }
  } else if (const auto* sp = e.as<Spline>()) {
    const std::vector<double> weights = sp->weights.value_or(std::vector<double>{});
    geom::Polyline pts = geom::flattenSpline({sp->degree, sp->knots, sp->ctrl, weights});
    // Four points are the least for a polygon because a closed outline repeats its first: three
    // corners and the copy. A shorter result goes out as a line.
    if (sp->closed && pts.size() >= 4) {
      if (pts.back() == pts.front()) pts.pop_back();
      polygon(partOf(pts, u, elevation));
    } else {
      line(partOf(pts, u, elevation));
    }
  } else if (const auto* pt = e.as<Point>()) {
    f.kind = FeatureKind::Point;
    f.parts.push_back({{pt->p.x / u, pt->p.y / u,
                        pt->z && *pt->z != 0 ? std::optional(*pt->z / u) : std::nullopt}});
  } else if (const auto* tx = e.as<Text>()) {
    f.kind = FeatureKind::Point;
    f.parts.push_back({{tx->p.x / u, tx->p.y / u, std::nullopt}});
    // A point has nowhere else to hold the text. Having a property of its own also keeps this
    // object from being joined with others in exportGis.
    f.props.push_back({"texto", tx->text});
  } else if (const auto* mt = e.as<MText>()) {
    f.kind = FeatureKind::Point;
    f.parts.push_back({{mt->p.x / u, mt->p.y / u, std::nullopt}});
    // The line break is added only once plain holds some text, so empty paragraphs at the start
    // leave no blank lines.
    std::string plain;
    for (const std::string& para : layout::mtextPlainParagraphs(mt->text))
      plain += (plain.empty() ? "" : "\n") + para;
    f.props.push_back({"texto", plain});
  } else if (const auto* ins = e.as<Insert>()) {
    f.kind = FeatureKind::Point;
    f.parts.push_back({{ins->p.x / u, ins->p.y / u, std::nullopt}});
    // A block leaves as its insertion point, without its contents. A missing block gives an empty
    // name, and the attributes follow under their own tags.
    f.props.push_back({"bloque", ins->block ? ins->block->name : std::string()});
    if (ins->attribs)
      for (const Entity& a : *ins->attribs)
        if (const auto* at = a.as<Attrib>()) f.props.push_back({at->tag, at->text});
  } else {
    return std::nullopt;
  }
  // An object of a supported kind but without points, such as a 3D polyline with no vertices, is
  // refused here and so counts among the skipped.
  if (f.parts.empty() || f.parts.front().empty()) return std::nullopt;
  return f;
}

// Turns each run of other characters into a single underscore: "plano (2) final" becomes
// "plano_2_final". A name that comes out empty or as a lone underscore becomes "dibujo", so the
// files inside the archive have a usable name.
std::string safeBase(std::string name) {
  std::string out;
  bool run = false;
  for (char c : name) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    if (ok) {
      out.push_back(c);
      run = false;
    } else if (!run) {
      out.push_back('_');
      run = true;
    }
  }
  return out.empty() || out == "_" ? "dibujo" : out;
}

// The features in longitude and latitude.
std::vector<Feature> inDegrees(std::vector<Feature> features, int from) {
  // The list is a copy, so the caller's features stay in metres. Heights are kept: convertPoints
  // gets 0 for z, and just x (longitude) and y (latitude) are copied back by index.
  for (Feature& f : features)
    for (Part& part : f.parts) {
      std::vector<Point3> pts;
      for (const GisPoint& p : part) pts.push_back({p.x, p.y, 0});
      const std::vector<Point3> moved = convertPoints(pts, from, 4326);
      for (std::size_t i = 0; i < part.size(); ++i) {
        part[i].x = moved[i].x;
        part[i].y = moved[i].y;
      }
    }
  return features;
}

}  // namespace

// Cancelling the format or file question ends the command without a file. A coordinate system
// chosen by then stays in the drawing, because it is stored in a transaction of its own.
Task<void> exportGis(CommandContext& ctx, GeodataState& state) {
  Drawing& doc = ctx.engine().drawing();
  const std::vector<GisFormat> formats{GisFormat::Shapefile, GisFormat::GeoJson, GisFormat::Kml,
                                       GisFormat::System};
  GisFormat format = GisFormat::Shapefile;
  // Each round reads the system afresh, so after Sistema the prompt shows the code just stored in
  // the header, which takes precedence over the remembered zone.
  for (;;) {
    std::optional<int> system = doc.header().epsg;
    if (!system) system = state.zone(ctx.engine());
    const std::string prompt =
        system ? t("Formato SIG (dibujo en {system})", {{"system", gis::describeSystem(*system)}})
               : t("Formato SIG");
    auto ask = ctx.getKeyword(prompt, formats, GisFormat::Shapefile);
    const std::optional<GisFormat> chosen = co_await std::move(ask);
    if (!chosen) co_return;
    if (*chosen != GisFormat::System) {
      format = *chosen;
      break;
    }
    const int code = co_await askUtmSystem(ctx, system);
    doc.transact("sistema de coordenadas",
                 [&](Transaction& tx) { tx.setHeader([&](Header& h) { h.epsg = code; }); });
    // A code for which cadastreZoneName has no name still goes into the header but is not
    // remembered as a zone.
    if (cadastreZoneName(code)) state.rememberZone(ctx.engine(), code);
  }

  auto select = ctx.getSelection("Designe lo que exportar (Intro: todo lo visible del dibujo)");
  std::vector<Handle> handles = co_await std::move(select);
  std::vector<EntityPtr> objects;
  if (handles.empty()) {
    // Layout and edit space are compared as optionals, so objects without a layout match when the
    // edit space has none either. Visibility is tested here but not for an explicit selection.
    const std::optional<std::string>& space = doc.editSpace();
    for (const EntityPtr& e : doc.entities()) {
      const std::optional<std::string> layout =
          e->layout() ? std::optional<std::string>(std::string(e->layout()->str())) : std::nullopt;
      if (layout == space && doc.isVisible(*e)) objects.push_back(e);
    }
  } else {
    for (const Handle& h : handles)
      if (EntityPtr e = doc.entity(h)) objects.push_back(std::move(e));
  }

  const double u = unitsPerMetre(doc);
  std::vector<Feature> features;
  std::size_t skipped = 0;
  // Objects of one kind and layer with the same data and nothing else join one feature.
  std::vector<std::pair<std::size_t, ObjectData>> mergeable;  // feature index, its data
  for (const EntityPtr& e : objects) {
    std::optional<Feature> f = featureOf(*e, u);
    if (!f) {
      ++skipped;
      continue;
    }
    const std::string layer(doc.layerOf(*e) ? doc.layerOf(*e)->name : e->layer.str());
    // Has to be read before the layer and the object's data are added to props: it tells whether
    // featureOf itself put something in, as it does for texts and blocks.
    const bool extra = !f->props.empty();
    ObjectData props{{"capa", layer}};
    props.insert(props.end(), f->props.begin(), f->props.end());
    const ObjectData data = e->objectData().value_or(ObjectData{});
    props.insert(props.end(), data.begin(), data.end());
    f->props = std::move(props);
    // Objects without data stay separate, or unrelated lines on one layer would fuse. Joining
    // reverses what IMPORTGIS does when it draws the parts of a feature as separate objects with
    // equal data: an outline and its hole become two parts of one polygon again.
    if (!extra && !data.empty()) {
      bool merged = false;
      // The entries hold indices and not pointers, because features can move in memory as it
      // grows.
      for (auto& [index, d] : mergeable) {
        Feature& g = features[index];
        if (g.kind == f->kind && d == data &&
            gis::valueText(*gis::findProp(g.props, "capa")) == layer) {
          g.parts.insert(g.parts.end(), f->parts.begin(), f->parts.end());
          merged = true;
          break;
        }
      }
      if (merged) continue;
      mergeable.push_back({features.size(), data});
    }
    features.push_back(std::move(*f));
  }
  if (features.empty())
    throw DocumentError(t("No hay líneas, polilíneas, puntos, textos ni bloques que exportar."));

  std::optional<int> system = doc.header().epsg;
  if (!system) system = state.zone(ctx.engine());
  // Comes after the check for an empty result, so the question is not put when there is nothing to
  // export.
  if (!system) {
    const int code = co_await askUtmSystem(ctx, std::nullopt);
    doc.transact("sistema de coordenadas",
                 [&](Transaction& tx) { tx.setHeader([&](Header& h) { h.epsg = code; }); });
    if (cadastreZoneName(code)) state.rememberZone(ctx.engine(), code);
    system = code;
  }

  std::size_t nPoints = 0, nLines = 0, nPolygons = 0;
  // Counts features, not objects: three outlines joined above add 1 to the polygons.
  for (const Feature& f : features)
    (f.kind == FeatureKind::Point ? nPoints : f.kind == FeatureKind::Line ? nLines : nPolygons)++;

  const std::string proposedBase = "dibujo";
  FileRequest save{.mode = FileRequest::Mode::Save};
  if (format == GisFormat::Shapefile)
    save.filter = {"Shapefile (ZIP)", {"zip"}}, save.defaultName = proposedBase + "_shp.zip";
  else if (format == GisFormat::GeoJson)
    save.filter = {"GeoJSON", {"geojson"}}, save.defaultName = proposedBase + ".geojson";
  else
    save.filter = {"KML (Google Earth)", {"kml"}}, save.defaultName = proposedBase + ".kml";
  auto target = ctx.getFile("Archivo SIG que guardar", save);
  const std::optional<std::string> path = co_await std::move(target);
  if (!path) co_return;
  const std::string file = baseFileName(*path);
  // The names inside come from the file chosen ("finca_shp.zip" → "finca").
  std::string base = file.substr(0, file.rfind('.'));
  // The length test keeps a file called "_shp.zip" from losing its whole base name.
  if (format == GisFormat::Shapefile && base.size() > 4 && base.ends_with("_shp"))
    base.resize(base.size() - 4);
  base = safeBase(base);

  std::string bytes;
  if (format == GisFormat::Shapefile) {
    std::vector<zip::Entry> entries;
    const std::pair<FeatureKind, const char*> classes[] = {{FeatureKind::Point, "_puntos"},
                                                           {FeatureKind::Line, "_lineas"},
                                                           {FeatureKind::Polygon, "_poligonos"}};
    // A shapefile holds a single geometry class, so there are up to three sets, and a class
    // without features adds no files. With points and lines, "finca.zip" gets finca_puntos and
    // finca_lineas.
    for (const auto& [kind, suffix] : classes) {
      std::vector<Feature> ofKind;
      for (const Feature& f : features)
        if (f.kind == kind) ofKind.push_back(f);
      if (ofKind.empty()) continue;
      std::vector<zip::Entry> files = gis::writeShapefile(base + suffix, kind, ofKind, system);
      entries.insert(entries.end(), files.begin(), files.end());
    }
    bytes = zip::zipStore(entries);
  } else {
    const std::vector<Feature> degrees = inDegrees(features, *system);
    bytes = format == GisFormat::GeoJson ? gis::writeGeoJson(base, degrees)
                                         : gis::writeKml(base, degrees);
  }
  // A failed write becomes a DocumentError that names the file, and the totals below are then not
  // logged.
  try {
    writeFileReplacing(*path, bytes);
  } catch (const std::exception& e) {
    throw DocumentError(
        t("No se ha podido guardar {file}: {reason}", {{"file", file}, {"reason", e.what()}}));
  }
  if (format == GisFormat::Shapefile)
    ctx.log(
        t("Exportados: puntos {a}, líneas {b}, polígonos {c} a {file} (un shapefile por clase, "
          "en {system}).",
          {{"a", nPoints},
           {"b", nLines},
           {"c", nPolygons},
           {"file", file},
           {"system", gis::describeSystem(*system)}}));
  else
    ctx.log(
        t("Exportados: puntos {a}, líneas {b}, polígonos {c} a {file} (en longitud y latitud, "
          "WGS84).",
          {{"a", nPoints}, {"b", nLines}, {"c", nPolygons}, {"file", file}}));
  if (skipped > 0)
    ctx.log(counted(skipped,
                    "{n} objetos sin equivalente en SIG (sombreados, cotas, sólidos…) no se han "
                    "exportado.",
                    "{n} objeto sin equivalente en SIG (sombreados, cotas, sólidos…) no se ha "
                    "exportado."));
}

}  // namespace tessaro::geodata
