// STEP files written and read.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp_Explorer.hxx>

#include <unistd.h>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// A private temporary file, removed when done.
class TempFile {
 public:
  // mkstemp replaces the X's in place, hence the writable array, and creates the file at once so
  // the name is reserved. The descriptor is closed because the file is then opened by path.
  TempFile() {
    char name[] = "/tmp/tessaro-step-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("no temporary file");
    ::close(fd);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

Json exportStep(const Json& args) {
  const TopoDS_Shape all = compoundOf(placedShapes(args.at(0)));
  // These settings are process-wide and must be in place before the writer does its transfer.
  Interface_Static::SetCVal("write.step.unit", "MM");
  Interface_Static::SetCVal("write.step.schema", "AP214IS");
  STEPControl_Writer writer;
  if (writer.Transfer(all, STEPControl_AsIs) != IFSelect_RetDone)
    throw std::runtime_error("STEP transfer failed");
  // The text is produced through a file by name and then read back whole; the destructor removes
  // the file on every way out, including a throw.
  TempFile tmp;
  if (writer.Write(tmp.path().c_str()) != IFSelect_RetDone)
    throw std::runtime_error("STEP write failed");
  std::ifstream in(tmp.path(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Json importStep(const Json& args) {
  std::string data;
  if (args.at(0).is_binary())
    data.assign(args[0].get_binary().begin(), args[0].get_binary().end());
  else
    data = args.at(0).get<std::string>();
  TopoDS_Shape shape;
  try {
    TempFile tmp;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(tmp.path(), std::ios::binary) << data;
    STEPControl_Reader reader;
    if (reader.ReadFile(tmp.path().c_str()) != IFSelect_RetDone)
      refuse("El archivo STEP no se ha podido leer.");
    reader.TransferRoots();
    shape = reader.OneShape();
  } catch (const Refusal&) {
    throw;
  } catch (...) {
    // Whatever else is thrown while reading is put down to the file, so it becomes a refusal.
    refuse("El archivo STEP no se ha podido leer.");
  }
  if (shape.IsNull()) refuse("El archivo STEP no se ha podido leer.");
  std::vector<TopoDS_Shape> parts = solidsOf(shape);
  const bool solid = !parts.empty();
  // A file without solids is imported face by face, each face becoming a body of its own with
  // solid set to false.
  if (!solid)
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) parts.push_back(e.Current());
  std::vector<ImportedBody> out;
  for (const TopoDS_Shape& p : parts) {
    const Bnd_Box box = boundsOf(p);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    gp_Trsf t;
    // Each body is stored with its box's lowest corner at the origin, and that corner goes into
    // the record: a box starting at (10, 20, 0) moves by (-10, -20, 0) and keeps (10, 20, 0) as
    // its origin.
    t.SetTranslation(gp_Vec(-x0, -y0, -z0));
    const TopoDS_Shape moved =
        BRepBuilderAPI_Transform(solid ? oriented(p) : p, t, Standard_True).Shape();
    out.push_back({writeShape(moved), {x0, y0, z0}, solid});
  }
  return toJson(out);
}

}  // namespace

template <>
Json operation<SolidMethod::ExportStep>(const Json& args) {
  return exportStep(args);
}

template <>
Json operation<SolidMethod::ImportStep>(const Json& args) {
  return importStep(args);
}

}  // namespace tessaro::solid
