// The pair stream of the DXF reader: a cursor over the group pairs of the file text.
//
// Pairs refer into the text without copying it; the text must outlive the stream and every
// object taken from it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/dxf/group.h"

namespace tessaro {

// One group pair inside the file text. `value` is the value line without trailing white
// space, `raw` the untouched line (equal to `value` when trimming changed nothing).
struct DxfPairRef {
  int code = 0;
  std::string_view value;
  std::string_view raw;

  // The owned pair of the shared pair type, with `raw` only when trimming changed it.
  DxfPair toPair() const;
};

using DxfPairs = std::span<const DxfPairRef>;

// An object: its type (the code 0 value, trimmed and upper-cased) and its pairs up to, not
// including, the next code 0.
struct DxfObject {
  std::string type;
  std::vector<DxfPairRef> pairs;
  size_t line = 0;  // 1-based line of the type's code line
};

class DxfPairStream {
 public:
  // Reads the first pair at once; throws DocumentError "DXF no válido: ..." when a code line
  // is not an integer.
  explicit DxfPairStream(std::string_view text);

  bool done() const { return done_; }
  // The pair at the cursor; only valid while !done().
  const DxfPairRef& peek() const { return current_; }
  // Moves to the next pair.
  void advance();
  // 1-based line number of the current pair's code line.
  size_t line() const { return line_; }

  // Takes the pair at the cursor as the object's type and gathers the following pairs up to
  // the next code 0. `out` is reused (its buffers are kept).
  void nextObject(DxfObject& out);

 private:
  bool readLine(std::string_view& line);

  std::string_view text_;
  size_t pos_ = 0;
  size_t nextLine_ = 1;  // line number of the next line to read
  size_t line_ = 0;
  bool done_ = false;
  DxfPairRef current_;
};

// While one of these lives, lookups in exactly `pairs` (the object being decoded) use an
// index of the first pair of each code instead of a scan. One per thread at a time.
class DxfPairIndex {
 public:
  explicit DxfPairIndex(DxfPairs pairs);
  ~DxfPairIndex();
  DxfPairIndex(const DxfPairIndex&) = delete;
  DxfPairIndex& operator=(const DxfPairIndex&) = delete;
};

// Value access inside one object: always the FIRST pair with the wanted code.
const DxfPairRef* findPair(DxfPairs pairs, int code);
inline bool hasCode(DxfPairs pairs, int code) { return findPair(pairs, code) != nullptr; }
// The first pair with the code parsed as a number; `def` when absent or not finite.
double pairNumber(DxfPairs pairs, int code, double def = 0);
// The first pair with the code, trimmed and with "\U+" escapes decoded; `def` when absent.
std::string pairString(DxfPairs pairs, int code, std::string_view def = "");
// A value parsed as a number the way pairNumber does.
double valueNumber(std::string_view value, double def = 0);
// A value trimmed and decoded as pairString does.
std::string valueString(std::string_view value);
// The pairs after the first (100, marker) pair; empty when the marker is missing.
DxfPairs afterMarker(DxfPairs pairs, std::string_view marker);

}  // namespace tessaro
