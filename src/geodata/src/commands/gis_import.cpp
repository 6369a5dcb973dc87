// IMPORTGIS: shapefiles (loose or zipped), GeoJSON and KML/KMZ into the drawing, in its UTM
// system, each object keeping its feature's attributes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "geodata_support.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/gis/epsg.h"
#include "tessaro/gis/geojson.h"
#include "tessaro/gis/kml.h"
#include "tessaro/gis/shapefile.h"
#include "tessaro/zip/zip.h"

namespace tessaro::geodata {

// Reads GIS files into memory, brings their coordinates into the drawing's system and draws them
// in a single transaction. readFiles sorts the chosen paths by extension and fills a Reading with
// feature sets and with messages about what failed, so one bad file does not stop the rest.
// importGis then fixes the target system, converts or drops each set, asks for a label field and
// creates the objects. Coordinates stay in metres until they are drawn, where they are multiplied
// by the drawing's units per metre. The questions come before the transaction, so the drawing is
// not changed while they are open.
TESSARO_TRANSLATIONS(
    geodataGisImport,
    {
        {"Archivos SIG", "GIS files"},
        {"Archivos SIG (SHP, ZIP, GeoJSON, KML, KMZ)", "GIS files (SHP, ZIP, GeoJSON, KML, KMZ)"},
        {"{name}: no tiene shapefiles, GeoJSON ni KML.",
         "{name}: it has no shapefiles, GeoJSON or KML."},
        {"Falta el archivo .shp del shapefile: elíjalo junto con los demás.",
         "The shapefile's .shp file is missing: choose it together with the others."},
        {"archivo dañado", "damaged file"},
        {"Los archivos no tienen puntos, líneas ni polígonos.",
         "The files have no points, lines or polygons."},
        {"{name}: el archivo no dice su sistema de coordenadas (falta el .prj); se toma como "
         "{system}, el del dibujo.",
         "{name}: the file does not say its coordinate system (the .prj is missing); it is taken "
         "as {system}, the drawing's."},
        {"{name}: está en {system}, que no se puede convertir aquí (solo longitud y latitud y "
         "UTM). Conviértalo antes a UTM en su programa SIG.",
         "{name}: it is in {system}, which cannot be converted here (only longitude and latitude "
         "and UTM). Convert it to UTM in your GIS program first."},
        {"Dato que escribir junto a cada objeto (Intro sin nada: ninguno). Datos: {keys}",
         "Data to write beside each object (Enter with nothing: none). Data: {keys}"},
        {"No hay ningún dato «{text}»: se importa sin rótulos.",
         "There is no data «{text}»: importing without labels."},
        {"Importados: puntos {a}, líneas {b}, polígonos {c} de {sets}. Capas: {layers}.",
         "Imported: points {a}, lines {b}, polygons {c} from {sets}. Layers: {layers}."},
        {"Coordenadas del dibujo: {system}. Los datos de cada objeto se ven con LISTA y vuelven a "
         "salir con EXPORTARSIG.",
         "Coordinates of the drawing: {system}. Each object's data are shown by LIST and come "
         "out again with EXPORTGIS."},
        {"El dibujo estaba vacío: pasa a metros, como las coordenadas del SIG.",
         "The drawing was empty: it switches to metres, like the GIS coordinates."},
        {"El dibujo no está en metros: las coordenadas se han multiplicado por {factor}.",
         "The drawing is not in metres: the coordinates have been multiplied by {factor}."},
    });

namespace {

namespace fs = std::filesystem;

// The cast matters: std::tolower is undefined for negative values, which the bytes of accented
// letters can be where char is signed.
std::string lowerAscii(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks at the file name alone, so a dot in a folder name is not taken for an extension.
// "datos/Finca.SHP" gives "shp", and a name without a dot gives an empty string.
std::string extensionOf(const std::string& path) {
  const std::string name = baseFileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : lowerAscii(name.substr(dot + 1));
}

// Keeps the folder, which lets parts of one shapefile be matched by path: "datos/finca.shp" gives
// "datos/finca". In "v1.2/finca" the last dot comes before the last slash, so the path is returned
// whole.
std::string withoutExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Filled by the read functions, which append to it. A failed read adds a message in place of a
// set.
struct Reading {
  std::vector<gis::FileSet> sets;
  std::vector<std::string> messages;
};

// A shapefile set from its parts (by lower-case extension); the message when it fails.
void readShapefileSet(Reading& out, const std::string& name,
                      const std::map<std::string, std::string>& parts) {
  auto it = parts.find("shp");
  if (it == parts.end()) {
    out.messages.push_back(t("Falta el archivo .shp del shapefile: elíjalo junto con los demás."));
    return;
  }
  // The .shp is the one part required here; the others keep their empty defaults when absent.
  // Without a .prj the set may end up with no coordinate system, a case importGis handles.
  gis::ShapefileParts p{it->second, {}, {}, {}};
  if (auto d = parts.find("dbf"); d != parts.end()) p.dbf = d->second;
  if (auto d = parts.find("prj"); d != parts.end()) p.prj = d->second;
  if (auto d = parts.find("cpg"); d != parts.end()) p.cpg = d->second;
  try {
    out.sets.push_back(gis::readShapefile(p, name));
  } catch (const std::exception& e) {
    // An exception with an empty text would leave the message without a reason, hence the general
    // wording as a fallback.
    out.messages.push_back(
        t("No se ha podido leer {name}: {reason}",
          {{"name", name + ".shp"},
           {"reason", e.what()[0] ? std::string(e.what()) : t("archivo dañado")}}));
  }
}

void readText(Reading& out, const std::string& ext, const std::string& fileName,
              const std::string& bytes) {
  // The set takes the bare file name, which later becomes the layer name for features without a
  // folder. Both "json" and "geojson" reach the second branch below.
  const std::string name = withoutExtension(baseFileName(fileName));
  try {
    if (ext == "kml")
      out.sets.push_back(gis::readKml(bytes, name));
    else
      out.sets.push_back(gis::readGeoJson(bytes, name));
  } catch (const std::exception& e) {
    out.messages.push_back(
        t("No se ha podido leer {name}: {reason}",
          {{"name", baseFileName(fileName)},
           {"reason", e.what()[0] ? std::string(e.what()) : t("archivo dañado")}}));
  }
}

void readArchive(Reading& out, const std::string& path, const std::string& bytes) {
  std::map<std::string, std::string> entries;
  try {
    entries = zip::unzip(bytes);
  } catch (const std::exception& e) {
    out.messages.push_back(t("No se ha podido leer {name}: {reason}",
                             {{"name", baseFileName(path)}, {"reason", t("archivo dañado")}}));
    return;
  }
  // Grouped by the full path inside the archive, so "norte/finca.shp" and "sur/finca.shp" stay two
  // sets although both are named "finca".
  std::map<std::string, std::map<std::string, std::string>> shapefiles;
  bool any = false;
  for (const auto& [entry, content] : entries) {
    // Archives made on macOS can carry companion entries in this folder under the same extensions,
    // and these would be read as damaged files.
    if (entry.starts_with("__MACOSX/") || entry.find("/__MACOSX/") != std::string::npos) continue;
    const std::string ext = extensionOf(entry);
    if (ext == "kml" || ext == "geojson" || ext == "json") {
      readText(out, ext, entry, content);
      any = true;
    } else if (ext == "shp" || ext == "dbf" || ext == "shx" || ext == "prj" || ext == "cpg") {
      shapefiles[withoutExtension(entry)][ext] = content;
    }
  }
  for (const auto& [base, parts] : shapefiles) {
    // A stray .prj or .dbf in an archive is passed over without a message, unlike loose files
    // chosen by the user, where a missing .shp is reported.
    if (!parts.count("shp")) continue;
    readShapefileSet(out, baseFileName(base), parts);
    // Means that something of a known type was found, not that it could be read: a failed read has
    // already left its own message.
    any = true;
  }
  if (!any)
    out.messages.push_back(
        t("{name}: no tiene shapefiles, GeoJSON ni KML.", {{"name", baseFileName(path)}}));
}

Reading readFiles(const std::vector<std::string>& chosen) {
  Reading out;
  // A separate copy, because the loop below runs over chosen while siblings are added to paths.
  std::vector<std::string> paths = chosen;
  // The parts beside each chosen .shp come along.
  for (const std::string& p : chosen) {
    if (extensionOf(p) != "shp") continue;
    const std::string base = withoutExtension(p);
    // Both spellings are tried for file systems that tell case apart. The error_code form of
    // exists returns false on failure instead of throwing.
    for (const char* ext : {"dbf", "shx", "prj", "cpg", "DBF", "SHX", "PRJ", "CPG"}) {
      const std::string sibling = base + "." + ext;
      std::error_code ec;
      if (!fs::exists(sibling, ec)) continue;
      // Where case is ignored, finca.dbf and finca.DBF are the same file and both tests succeed.
      // Comparing in lower case finds the first one already listed, and likewise a part the user
      // chose by hand.
      const bool listed = std::any_of(paths.begin(), paths.end(), [&](const std::string& q) {
        return lowerAscii(withoutExtension(q)) == lowerAscii(base) &&
               extensionOf(q) == lowerAscii(ext);
      });
      if (!listed) paths.push_back(sibling);
    }
  }
  std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>> shapefiles;
  for (const std::string& p : paths) {
    const std::string ext = extensionOf(p);
    std::string bytes;
    try {
      bytes = readFileBytes(p);
    } catch (const DocumentError& e) {
      out.messages.push_back(e.what());
      continue;
    }
    if (ext == "geojson" || ext == "json" || ext == "kml") {
      readText(out, ext, p, bytes);
    } else if (ext == "kmz" || ext == "zip") {
      readArchive(out, p, bytes);
    } else {
      // The key is the whole path in lower case, so "Finca.shp" and "FINCA.DBF" in one folder form
      // one set. The first part seen lends its name for the time being, and the .shp replaces it.
      auto& set = shapefiles[lowerAscii(withoutExtension(p))];
      if (set.first.empty() || ext == "shp") set.first = withoutExtension(baseFileName(p));
      set.second[ext] = std::move(bytes);
    }
  }
  for (const auto& [key, set] : shapefiles) readShapefileSet(out, set.first, set.second);
  return out;
}

// The layer of a feature: its KML folder, or the set's name, made a valid layer name.
std::string layerNameFor(const gis::Feature& f, const std::string& setName) {
  std::string raw = setName;
  if (const DataValue* folder = gis::findProp(f.props, "folder"); !gis::isEmptyValue(folder))
    raw = gis::valueText(*folder);
  std::string out;
  // run and blank shorten repeated forbidden characters to one hyphen and repeated white space to
  // one space. "Zona: A//B" becomes "Zona- A-B": the space after the hyphen is kept, and the
  // second slash adds nothing.
  bool run = false, blank = false;
  for (char c : raw) {
    if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
      if (!run) out.push_back('-');
      run = true;
      blank = false;
      continue;
    }
    run = false;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!blank) out.push_back(' ');
      blank = true;
      continue;
    }
    blank = false;
    out.push_back(c);
  }
  const std::size_t b = out.find_first_not_of(' ');
  out = b == std::string::npos ? "" : out.substr(b, out.find_last_not_of(' ') - b + 1);
  // The limit is in bytes, so the cut could fall inside a UTF-8 character. The loop steps back
  // over continuation bytes: if a two-byte letter fills positions 119 and 120, n drops to 119 and
  // the whole letter is left out.
  if (out.size() > 120) {
    std::size_t n = 120;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out.empty() ? "SIG" : out;
}

// Given in turn to the layers that importGis creates. The modulo there has to match the number of
// entries.
constexpr int kLayerColours[] = {3, 1, 5, 6, 4, 2, 30, 140};

}  // namespace

Task<void> importGis(CommandContext& ctx, GeodataState& state) {
  const FileRequest request{
      .filter = {"Archivos SIG (SHP, ZIP, GeoJSON, KML, KMZ)",
                 {"shp", "dbf", "shx", "prj", "cpg", "zip", "geojson", "json", "kml", "kmz"}}};
  auto chosen = ctx.getFiles("Archivos SIG", request);
  const std::vector<std::string> paths = co_await std::move(chosen);
  if (paths.empty()) co_return;
  Reading reading = readFiles(paths);
  for (const std::string& m : reading.messages) ctx.log(m);
  std::size_t total = 0;
  for (const gis::FileSet& s : reading.sets) total += s.features.size();
  // The messages were logged first, so the user has already seen which files failed and why.
  if (total == 0) throw DocumentError(t("Los archivos no tienen puntos, líneas ni polígonos."));

  Drawing& doc = ctx.engine().drawing();
  std::optional<int> system = doc.header().epsg;
  if (!system) system = state.zone(ctx.engine());
  if (!system) {
    const gis::FileSet& first = reading.sets.front();
    // The proposal is the first set's own system if it is UTM. For longitude and latitude it comes
    // from the first point found, with x as longitude and y as latitude. Otherwise this default
    // stands.
    int proposed = 25830;
    if (first.epsg && gis::utmZoneOf(*first.epsg)) {
      proposed = *first.epsg;
    } else if (first.epsg && gis::isGeographic(*first.epsg)) {
      for (const gis::Feature& f : first.features)
        if (!f.parts.empty() && !f.parts.front().empty()) {
          proposed = zoneForPoint(f.parts.front().front().x, f.parts.front().front().y);
          break;
        }
    }
    system = co_await askUtmSystem(ctx, proposed);
  }
  const int target = *system;

  // Each set converted into the drawing's system (metres), or skipped.
  std::vector<gis::FileSet> sets;
  for (gis::FileSet& s : reading.sets) {
    if (s.features.empty()) continue;
    // Without a declared system the coordinates are used as they are, and the user is told so.
    // They are not checked against the target.
    if (!s.epsg) {
      ctx.log(
          t("{name}: el archivo no dice su sistema de coordenadas (falta el .prj); se toma "
            "como {system}, el del dibujo.",
            {{"name", s.name}, {"system", gis::describeSystem(target)}}));
    } else if (!canConvert(*s.epsg, target)) {
      ctx.log(
          t("{name}: está en {system}, que no se puede convertir aquí (solo longitud y "
            "latitud y UTM). Conviértalo antes a UTM en su programa SIG.",
            {{"name", s.name}, {"system", gis::describeSystem(*s.epsg)}}));
      continue;
    } else if (*s.epsg != target) {
      for (gis::Feature& f : s.features)
        for (gis::Part& part : f.parts) {
          // The points of a part are converted together and copied back by index. Just x and y are
          // taken, so heights stay as the file gave them and a missing height stays missing.
          std::vector<Point3> pts;
          for (const gis::GisPoint& p : part) pts.push_back({p.x, p.y, p.z.value_or(0)});
          const std::vector<Point3> moved = convertPoints(pts, *s.epsg, target);
          for (std::size_t i = 0; i < part.size(); ++i) {
            part[i].x = moved[i].x;
            part[i].y = moved[i].y;
          }
        }
    }
    sets.push_back(std::move(s));
  }
  // No error is needed: a set with features that did not get this far has already logged why.
  if (sets.empty()) co_return;

  // The label field.
  std::vector<std::string> keys;
  // Collects the distinct keys of all sets in the order they are met. "folder" is left out because
  // layerNameFor already uses it to name the layer.
  for (const gis::FileSet& s : sets)
    for (const gis::Feature& f : s.features)
      for (const auto& [key, value] : f.props)
        if (key != "folder" && std::find(keys.begin(), keys.end(), key) == keys.end())
          keys.push_back(key);
  std::optional<std::string> labelKey;
  if (!keys.empty()) {
    std::string shown;
    // Twelve keys are shown to keep the prompt short, but the answer is checked against the full
    // list and has to match in upper and lower case.
    for (std::size_t i = 0; i < keys.size() && i < 12; ++i) shown += (i ? ", " : "") + keys[i];
    if (keys.size() > 12) shown += "…";
    std::optional<std::string> proposed;
    for (const std::string& k : keys) {
      const std::string l = lowerAscii(k);
      if (l == "name" || l == "nombre" || l == "texto" || l == "etiqueta" || l == "label") {
        proposed = k;
        break;
      }
    }
    auto ask = ctx.getText(
        t("Dato que escribir junto a cada objeto (Intro sin nada: ninguno). Datos: {keys}",
          {{"keys", shown}}),
        proposed);
    const std::optional<std::string> typed = co_await std::move(ask);
    // An empty or absent answer leaves labelKey unset, and the import goes on without labels.
    if (typed && !typed->empty()) {
      if (std::find(keys.begin(), keys.end(), *typed) != keys.end())
        labelKey = *typed;
      else
        ctx.log(t("No hay ningún dato «{text}»: se importa sin rótulos.", {{"text", *typed}}));
    }
  }

  const MetreUnits units = metreUnits(doc);
  const double s = units.perMetre;
  Bounds all;
  for (const gis::FileSet& set : sets)
    for (const gis::Feature& f : set.features)
      for (const gis::Part& part : f.parts)
        for (const gis::GisPoint& p : part) {
          geom::extend(all, Point2{p.x, p.y});
        }
  const double extent = all.empty() ? 0 : std::max(all.maxX - all.minX, all.maxY - all.minY);
  // Sizes the labels and their offsets from the extent of the data. Data 300 m across give 300 /
  // 150 = 2 m, or 2000 units at 1000 to the metre; data 30 m across would give 0.2 and are raised
  // to 0.25 m.
  const double m = std::max(0.25, extent / 150) * s;

  std::size_t nPoints = 0, nLines = 0, nPolygons = 0;
  std::vector<std::string> layers;
  std::vector<Handle> created;
  doc.transact("IMPORTARSIG", [&](Transaction& tx) {
    applyMetreUnits(tx, units);
    // The system is stored together with the objects, so a drawing cannot end up with one and not
    // the other.
    if (doc.header().epsg != target) tx.setHeader([&](Header& h) { h.epsg = target; });
    std::size_t colour = 0;
    for (const gis::FileSet& set : sets) {
      for (const gis::Feature& f : set.features) {
        const std::string layer = layerNameFor(f, set.name);
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
          layers.push_back(layer);
          // A layer the drawing already has keeps its colour and does not use up a turn in the
          // palette.
          if (!doc.layer(layer)) ensureLayer(tx, layer, kLayerColours[colour++ % 8]);
        }
        const Name layerName(doc.layer(layer)->name);
        // Each part gets the feature's full data, which is what lets EXPORTGIS join the parts
        // again. Labels are added without this helper, so they carry no data and are not in the
        // list used for the zoom.
        auto finish = [&](Entity e) {
          e.layer = layerName;
          if (!f.props.empty()) e.setObjectData(f.props);
          created.push_back(tx.add(std::move(e))->handle);
        };
        // Stays false when no part has enough points to be drawn; the feature is then neither
        // counted nor labelled.
        bool made = false;
        for (const gis::Part& part : f.parts) {
          if (f.kind == gis::FeatureKind::Point) {
            for (const gis::GisPoint& p : part) {
              Point pt{{p.x * s, p.y * s}, std::nullopt};
              if (p.z && *p.z != 0) pt.z = *p.z * s;
              finish(Entity(pt));
              made = true;
            }
            continue;
          }
          const bool ring = f.kind == gis::FeatureKind::Polygon;
          if (part.size() < (ring ? 3u : 2u)) continue;
          const double z0 = part.front().z.value_or(0);
          // A missing height counts as 0. Heights 12, 12, 12 give a flat polyline with elevation
          // 12 times s, while 12, 12, 13 need a 3D polyline, since a flat one has a single
          // elevation.
          const bool flat = std::all_of(part.begin(), part.end(), [&](const gis::GisPoint& p) {
            return p.z.value_or(0) == z0;
          });
          if (flat) {
            LwPolyline pl;
            pl.closed = ring;
            for (const gis::GisPoint& p : part) pl.vertices.push_back({p.x * s, p.y * s, 0});
            Entity e(std::move(pl));
            if (z0 != 0) e.setOcs(Ocs{{0, 0, 1}, z0 * s});
            finish(std::move(e));
          } else {
            Polyline3D pl;
            pl.closed = ring;
            for (const gis::GisPoint& p : part)
              pl.vertices.push_back({p.x * s, p.y * s, p.z.value_or(0) * s});
            finish(Entity(std::move(pl)));
          }
          made = true;
        }
        if (!made) continue;
        (f.kind == gis::FeatureKind::Point  ? nPoints
         : f.kind == gis::FeatureKind::Line ? nLines
                                            : nPolygons)++;
        if (!labelKey) continue;
        const DataValue* value = gis::findProp(f.props, *labelKey);
        if (gis::isEmptyValue(value)) continue;
        const std::string text = gis::valueText(*value);
        const EntityProps onLayer{.layer = layerName};
        const gis::Part& first = f.parts.front();
        if (f.kind == gis::FeatureKind::Point) {
          const Point2 at{first.front().x * s + 0.6 * m, first.front().y * s + 0.3 * m};
          tx.add(labelText(doc, at, text, m, 0, 1), onLayer);
        } else if (f.kind == gis::FeatureKind::Line) {
          // The middle is taken by vertex count, not by length: 5 points give index 2, and 2
          // points give index 1, the far end.
          const gis::GisPoint& mid = first[first.size() / 2];
          tx.add(labelText(doc, {mid.x * s, mid.y * s}, text, m, 1, 2), onLayer);
        } else {
          CadastralPolygon poly;
          const std::vector<std::size_t> owners = gis::ringOwners(f.parts);
          for (const gis::GisPoint& p : first) poly.outer.push_back({p.x, p.y});
          // Passes on the rings that ring 0 owns as its holes. Rings of other outlines in the same
          // feature are left out, since the label belongs to the first one.
          for (std::size_t r = 1; r < f.parts.size(); ++r) {
            if (owners[r] != 0 || r == 0) continue;
            Ring hole;
            for (const gis::GisPoint& p : f.parts[r]) hole.push_back({p.x, p.y});
            poly.holes.push_back(std::move(hole));
          }
          // Worked out in metres, like the rings given to it, and scaled to drawing units on the
          // next line.
          const Point2 at = interiorPoint(poly);
          tx.add(labelText(doc, {at.x * s, at.y * s}, text, m, 1, 2), onLayer);
        }
      }
    }
  });
  if (cadastreZoneName(target)) state.rememberZone(ctx.engine(), target);

  std::string setNames, layerList;
  for (std::size_t i = 0; i < sets.size(); ++i) setNames += (i ? ", " : "") + sets[i].name;
  for (std::size_t i = 0; i < layers.size() && i < 8; ++i) layerList += (i ? ", " : "") + layers[i];
  if (layers.size() > 8) layerList += "…";
  ctx.log(t("Importados: puntos {a}, líneas {b}, polígonos {c} de {sets}. Capas: {layers}.",
            {{"a", nPoints},
             {"b", nLines},
             {"c", nPolygons},
             {"sets", setNames},
             {"layers", layerList}}));
  ctx.log(
      t("Coordenadas del dibujo: {system}. Los datos de cada objeto se ven con LISTA y vuelven "
        "a salir con EXPORTARSIG.",
        {{"system", gis::describeSystem(target)}}));
  if (units.switchToMetres)
    ctx.log("El dibujo estaba vacío: pasa a metros, como las coordenadas del SIG.");
  else if (s != 1)
    ctx.log(t("El dibujo no está en metros: las coordenadas se han multiplicado por {factor}.",
              {{"factor", spanishNumber(s, 6)}}));
  // zoomToObjects is tested first because an engine may have none set, and created is empty when
  // all parts were too short to draw.
  if (ctx.engine().zoomToObjects && !created.empty()) ctx.engine().zoomToObjects(created);
}

}  // namespace tessaro::geodata
