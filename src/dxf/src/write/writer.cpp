/*
 * Turns a drawing, live or as plain data, into DXF text, and saves it or names its R12 export.
 * Both writeDxf overloads reduce their input to one Source and hand it to write(), which picks the
 * R12 or the R2000 path; saveDxfFile adds encoding and file replacement on top. The R12 helpers at
 * the end only build user messages and a file name, and write nothing.
 */
#include "tessaro/dxf/writer.h"

#include "encode/parallel_runs.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/file_writer.h"
#include "write/plan.h"

namespace tessaro {

// The Spanish texts are repeated word for word in r12ExportMessages, so a change of wording has to
// be made in both places.
TESSARO_TRANSLATIONS(
    dxfR12Export,
    {
        {"Exportado {name} (DXF R12 para CNC/láser).", "Exported {name} (DXF R12 for CNC/laser)."},
        {"Aviso: {n} líneas auxiliares no existen en R12 y se han omitido.",
         "Warning: {n} construction lines do not exist in R12 and were left out."},
        {"Aviso: R12 no tiene elipses; {n} se han exportado como polilíneas.",
         "Warning: R12 has no ellipses; {n} were exported as polylines."},
        {"Aviso: {n} objetos no compatibles (sólidos 3D, splines…) no existen en R12 y se han "
         "omitido.",
         "Warning: {n} unsupported objects (3D solids, splines…) do not exist in R12 and were left "
         "out."},
        {"Aviso: R12 no tiene sólidos 3D ni regiones; {n} se han omitido.",
         "Warning: R12 has no 3D solids or regions; {n} were left out."},
    });

namespace {

std::string write(dxfwrite::Source src, DxfVersion version, const DxfWriteOptions& options) {
  DxfWriter w;
  // A starting size of 256 bytes per entity plus 64 KiB, so 1000 entities reserve 321536 bytes. It
  // has to be computed here, before src is moved into the plan.
  w.reserve(src.entities.size() * 256 + 65536);
  if (version == DxfVersion::R12) {
    dxfwrite::writeR12(src, w, options.r12, dxfenc::writerThreads(options.threads));
    return w.take();
  }
  // Every version other than R12 takes this path, and the version itself is not passed on to the
  // plan.
  dxfwrite::Plan plan;
  plan.src = std::move(src);
  plan.options = options;
  dxfwrite::preparePlan(plan);
  dxfwrite::writeR2000(plan, w);
  return w.take();
}

}  // namespace

std::string writeDxf(const Drawing& doc, DxfVersion version, const DxfWriteOptions& options) {
  return write(dxfwrite::sourceOf(doc), version, options);
}

std::string writeDxf(const DrawingData& data, DxfVersion version, const DxfWriteOptions& options) {
  return write(dxfwrite::sourceOf(data), version, options);
}

unsigned defaultDxfWriterThreads() {
  return dxfenc::writerThreads(0);
}

FileReplaceResult saveDxfFile(const std::filesystem::path& path, const Drawing& doc,
                              DxfVersion version, const DxfWriteOptions& options,
                              const FileReplaceOptions& file) {
  // The whole text is built and encoded before the replacement starts, so an exception while
  // writing the DXF leaves the file at path untouched.
  return writeFileReplacing(path, encodeDxfText(writeDxf(doc, version, options)), file);
}

std::vector<std::string> r12ExportMessages(std::string_view fileName, const DxfR12Report& r) {
  std::vector<std::string> out;
  out.push_back(t("Exportado {name} (DXF R12 para CNC/láser).", {{"name", std::string(fileName)}}));
  // A count of zero adds no line, so an export without losses reports just the first message.
  if (r.xlines)
    out.push_back(
        t("Aviso: {n} líneas auxiliares no existen en R12 y se han omitido.", {{"n", r.xlines}}));
  if (r.ellipses)
    out.push_back(t("Aviso: R12 no tiene elipses; {n} se han exportado como polilíneas.",
                    {{"n", r.ellipses}}));
  if (r.unsupported)
    out.push_back(
        t("Aviso: {n} objetos no compatibles (sólidos 3D, splines…) no existen en R12 y "
          "se han omitido.",
          {{"n", r.unsupported}}));
  if (r.solids)
    out.push_back(
        t("Aviso: R12 no tiene sólidos 3D ni regiones; {n} se han omitido.", {{"n", r.solids}}));
  return out;
}

std::string r12FileName(std::string_view fileName) {
  std::string name(fileName);
  // On a shorter name, size() - 4 would wrap around and substr would throw.
  if (name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    // The cast to unsigned char matters for non-ASCII bytes: tolower is undefined for negative
    // values other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dxf") name.resize(name.size() - 4);
  }
  // "Plan.DXF" gives "Plan-R12.dxf", while "plan.dwg" keeps its ending and gives
  // "plan.dwg-R12.dxf".
  return name + "-R12.dxf";
}

}  // namespace tessaro
