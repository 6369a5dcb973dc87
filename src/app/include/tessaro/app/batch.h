// The batch mode: runs a command script against a drawing without a window, with the same
// engine and commands as the window, printing every history line as it is logged.
//
//   tessaro --batch [--script FILE] [--lang es|en] [--profile es|en]
//                   [--out FILE.dxf [--r12]] [--snapshot FILE.png] [DRAWING]
//
// With --out the drawing is written as DXF (release 2000, or release 12 with --r12) at the
// end of the script; a failed write leaves an existing file untouched. With --snapshot a
// picture of the drawing (zoomed to its extents) is written as PNG at the end.
//
// Starts from the default settings and reads or writes no user settings. Exit status 0 when
// the script ran to its end, 1 when it stopped or a file could not be read or written (the
// reason printed), 2 for a usage error (a usage text on standard error).
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct BatchOptions {
  std::optional<std::string> script;  // none = standard input
  std::string language = "es";
  std::string profile = "es";
  std::optional<std::string> drawing;
  std::optional<std::string> out;  // DXF file written at the end
  bool r12 = false;
  std::optional<std::string> snapshot;  // PNG file written at the end
};

// The options of a command line (without the program name), or the usage error.
struct BatchArgs {
  std::optional<BatchOptions> options;
  bool version = false;
  std::string error;  // a usage error when not empty
};
BatchArgs parseBatchArgs(const std::vector<std::string>& args);

std::string batchUsage();
std::string productVersion();  // "Tessaro 0.1.0"

class Drawing;

// Writes a picture of the drawing as a PNG file at most `maxWidth` pixels wide; false with
// the reason in `error`. The batch mode builds without a display library: the program that
// has one installs the writer before running the batch.
using SnapshotWriter = std::function<bool(const Drawing& doc, const std::string& path,
                                          int maxWidth, std::string* error)>;
void setSnapshotWriter(SnapshotWriter writer);
inline constexpr int kSnapshotWidth = 1280;

// Runs the batch mode; `in` is read when no script file is given.
int runBatch(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// The whole command line: usage errors, --version, then runBatch.
int batchMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace tessaro
