/*
 * Runs the batch mode inside the test process and checks its arguments, exit status, output lines
 * and saved files. Most cases go through batch(), which feeds a script as text and returns the
 * status with both captured streams; the argument parser is also called directly. In these tests
 * status 0 means the run went through, 1 that a script, drawing or save failed, and 2 that the
 * command line was wrong. Tests that need files create a folder under the temporary directory,
 * often save a drawing there with one run and read it with the next, and remove the folder at the
 * end.
 */
#include "tessaro/app/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_run.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

TEST(BatchArgs, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{"--batch"}, true},
      {{"--batch", "--script", "a.scr", "--lang", "en", "--profile", "en", "plano.dxf"}, true},
      {{}, false},
      {{"plano.dxf"}, false},
      {{"--batch", "--script"}, false},
      {{"--batch", "--lang", "fr"}, false},
      {{"--batch", "--profile"}, false},
      {{"--batch", "--nope"}, false},
      {{"--batch", "a.dxf", "b.dxf"}, false},
  };
  // Options and error text exclude each other: an accepted line has options and an empty error, a
  // refused one has an error and no options.
  for (const auto& c : cases) {
    auto r = parseBatchArgs(c.args);
    EXPECT_EQ(bool(r.options), c.ok) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.error.empty(), c.ok);
  }
  // The same kind of error through a whole run: `--lang` without its value exits 2 and puts the
  // usage text, still in Spanish, on the error stream.
  auto r = batch({"--batch", "--lang"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Uso: tessaro --batch"), std::string::npos);
}

TEST(Batch, VersionNamesTheProduct) {
  auto r = batch({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, productVersion() + "\n");
  EXPECT_TRUE(r.out.starts_with("Tessaro "));
}

TEST(Batch, PrintsEveryHistoryLineInTheChosenLanguage) {
  // An unknown command is reported as a history line and does not fail the run, so the status
  // stays 0.
  auto es = batch({"--batch"}, "foo\n");
  EXPECT_EQ(es.status, 0);
  EXPECT_EQ(es.out, "Comando desconocido: \"foo\". Escribe AYUDA para ver la lista.\n");
  // Two wrong lines give two messages, which shows that the script goes on after the first.
  auto en = batch({"--batch", "--lang", "en"}, "foo\nbar\n");
  EXPECT_EQ(en.status, 0);
  EXPECT_EQ(en.out,
            "Unknown command: \"foo\". Type HELP to see the list.\n"
            "Unknown command: \"bar\". Type HELP to see the list.\n");
}

TEST(Batch, ScriptFilesAreUtf8OrWindows1252) {
  auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-test";
  std::filesystem::create_directories(dir);
  auto utf8 = dir / "utf8.scr";
  auto latin = dir / "latin.scr";
  // The literal is split because a hex escape takes every hex digit that follows: joined, the `d`
  // of `diseño` would become part of `\xBF`. The temporary stream closes at the end of the
  // statement, so the file is complete before the batch reads it.
  std::ofstream(utf8, std::ios::binary) << "\xEF\xBB\xBF"
                                           "diseño\n";
  // 0xF1 is ñ in Windows-1252. Followed by a plain `o` it is not valid UTF-8, so the reader can
  // tell the two encodings apart without a byte order mark.
  std::ofstream(latin, std::ios::binary) << "dise\xF1o\n";
  for (const auto& file : {utf8, latin}) {
    auto r = batch({"--batch", "--script", file.string()});
    EXPECT_EQ(r.status, 0);
    // Both files must echo the same name; a byte order mark left in place would show up inside the
    // quotes.
    EXPECT_EQ(r.out, "Comando desconocido: \"diseño\". Escribe AYUDA para ver la lista.\n");
  }
  std::filesystem::remove_all(dir);
}

TEST(Batch, AScriptThatCannotBeReadFails) {
  auto r = batch({"--batch", "--script", "/nonexistent/folder/x.scr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("/nonexistent/folder/x.scr"), std::string::npos);
}

TEST(Batch, AStoppedScriptFailsWithTheReason) {
  auto r = batch({"--batch"}, "RSCRIPT\n");
  // RSCRIPT with nothing else repeats until the limit.
  EXPECT_EQ(r.status, 1);
  // The limit turns an endless repeat into a failed run, with the reason on the error stream.
  EXPECT_NE(r.err.find("Se ha repetido 10000 veces: se para."), std::string::npos);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

std::string readFile(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as stored, which the checks on line ends and the byte comparisons
  // depend on. A file that cannot be opened gives an empty string.
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Batch, OutWritesTheDrawingAsDxf) {
  auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-out";
  std::filesystem::create_directories(dir);
  for (bool r12 : {false, true}) {
    auto file = dir / (r12 ? "r12.dxf" : "r2000.dxf");
    std::vector<std::string> args{"--batch", "--out", file.string()};
    if (r12) args.push_back("--r12");
    auto r = batch(args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = readFile(file);
    EXPECT_TRUE(text.starts_with("  0\r\nSECTION")) << text.substr(0, 40);
    // The version mark inside the file tells the formats apart: AC1009 is R12 and AC1015 is R2000,
    // the one written without `--r12`.
    EXPECT_NE(text.find(r12 ? "AC1009" : "AC1015"), std::string::npos);
    EXPECT_TRUE(text.ends_with("EOF\r\n"));
  }
  std::filesystem::remove_all(dir);
}

TEST(Batch, AFailedWriteLeavesTheOldFileAndFails) {
  auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-fail";
  std::filesystem::create_directories(dir);
  // The parent folder does not exist, so the save has nowhere to create its file.
  auto r = batch({"--batch", "--out", (dir / "missing-folder" / "x.dxf").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No se pudo guardar"), std::string::npos);
  // `--r12` only qualifies a save, so without `--out` it is refused as a usage error.
  EXPECT_EQ(batch({"--batch", "--r12"}).status, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(Batch, OpensTheDrawingBeforeTheScript) {
  auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-open";
  std::filesystem::create_directories(dir);
  auto first = dir / "first.dxf";
  auto second = dir / "second.dxf";
  // The first run has an empty script, so it saves a drawing with no entities; that is where the
  // "0 objetos" of the next report comes from.
  ASSERT_EQ(batch({"--batch", "--out", first.string()}).status, 0);
  auto r = batch({"--batch", "--out", second.string(), first.string()}, "foo\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Abierto first.dxf (AC1015): 0 objetos en ")) << r.out;
  EXPECT_NE(r.out.find("Comando desconocido: \"foo\""), std::string::npos);

  // A drawing that does not open ends the run before the script: the reason is in the output, and
  // the line for `foo` is missing from it.
  auto missing = batch({"--batch", (dir / "nope.dxf").string()}, "foo\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.starts_with("No se pudo abrir nope.dxf: ")) << missing.out;
  EXPECT_EQ(missing.out.find("Comando desconocido"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// Other programs' solids are converted while the drawing opens, said before and after, and
// saved as the program's own solids with the ACIS other programs read.
TEST(Batch, OpeningConvertsOtherProgramsSolids) {
  auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-solids";
  std::filesystem::create_directories(dir);
  const auto out = dir / "3d.dxf";
  auto r = batch(
      {"--batch", "--out", out.string(), std::string(TESSARO_FIXTURES_DIR) + "/dxf/gdal/3d.dxf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      r.out.starts_with("Convirtiendo 2 sólidos 3D de otro programa…\n2 sólidos 3D de "
                        "otro programa convertidos en sólidos de Tessaro: se pueden ver "
                        "y editar.\nAbierto 3d.dxf (AC1027): "))
      << r.out;
  EXPECT_EQ(r.out.find("ACIS"), std::string::npos) << r.out;
  // The saved file is parsed again from its bytes, so the checks cover what was written and not
  // the drawing in memory.
  const DxfReadResult back = readDxfBytes(readFile(out));
  EXPECT_TRUE(back.acis.empty());
  EXPECT_EQ(std::count_if(back.entities.begin(), back.entities.end(),
                          [](const EntityPtr& e) { return e->is<Solid3D>(); }),
            1);
  std::filesystem::remove_all(dir);
}

TEST(Batch, AFileThatHoldsNoDrawingIsRefusedAndKeptAsItIs) {
  const auto dir = std::filesystem::temp_directory_path() / "tessaro-batch-no-drawing";
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    // A std::string keeps its length, which the case of 4096 zero bytes needs: read as a C string
    // it would be empty.
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"vacio.dxf", "", "DXF no válido: el archivo está vacío."},
      {"nulos.dxf", std::string(4096, '\0'), "DXF no válido: el archivo está vacío."},
      {"sin-secciones.dxf", "  0\nEOF\n",
       "DXF no válido: el archivo no tiene ninguna sección (SECTION)."},
  };
  for (const auto& c : cases) {
    const auto file = dir / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    // Saving over the file it could not read would replace it with an empty drawing.
    const auto r = batch({"--batch", "--out", file.string(), file.string()}, "LINEA 0,0 1,1 \n");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, std::string("No se pudo abrir ") + c.name + ": " + c.reason + "\n");
    // The script and `--out` must both be skipped: the input file is also the target, so a save
    // would change its bytes.
    EXPECT_EQ(readFile(file), c.bytes) << c.name;
  }
  // Lone CR line ends read like the others.
  const auto lf = dir / "lf.dxf";
  ASSERT_EQ(batch({"--batch", "--out", lf.string()}, "LINEA 0,0 10,5 \nCIRCULO 3,3 2\n").status, 0);
  std::string text = readFile(lf);
  std::erase(text, '\n');  // CR LF becomes CR
  const auto cr = dir / "cr.dxf";
  std::ofstream(cr, std::ios::binary) << text;
  const auto r = batch({"--batch", cr.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // One line and one circle were saved, so "2 objetos" shows that neither was lost with CR as the
  // only line end.
  EXPECT_TRUE(r.out.starts_with("Abierto cr.dxf (AC1015): 2 objetos en ")) << r.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// The modify commands by their English aliases, in English, with typed windows.
TEST(Batch, ModifyCommandsInTheEnglishProfileAndLanguage) {
  // (Circles only: another test of this program registers a LINE of its own.)
  const std::string script =
      "C\n0,0\n2\n"
      "C\n5,5\n2\n"
      "M\nW -3,-3 3,3\n\n0,0\n0,10\n"
      "CO\nC 2,2 8,8\n\n0,0\n20,0\n\n"
      "RO\nL\n\n0,0\nC\n90\n"
      "AR\nL\n\n"  // the dialog takes its values as they stand
      "X\nL\n\n"
      "E\nALL\n\n";
  // The count at the end follows from the script: 2 circles, 1 copy and 1 rotated copy make 4, and
  // the 3 × 4 array turns the last of them into 12, so 3 + 12 = 15 are erased. The window -3,-3
  // 3,3 holds only the circle at 0,0 with radius 2, hence "1 found, 1 total".
  auto r = batch({"--batch", "--lang", "en", "--profile", "en"}, script);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Command: MOVE", "1 found, 1 total", "Command: COPY",
                           "Rotating a copy of the selected objects.", "3 × 4 array created.",
                           "1 object cannot be exploded.", "15 objects erased."})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
}  // namespace tessaro
