// Feeds arbitrary bytes to the DXF reader. Reading may refuse the bytes with a DocumentError
// (binary DXF, a code line that is no number); anything else (a crash, a hang, another
// exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessaro/core/document_error.h"
#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string text = tessaro::decodeDxfBytes(bytes);
    const tessaro::DxfReadResult result = tessaro::readDxf(text);
    (void)result;
  } catch (const tessaro::DocumentError&) {
  }
  return 0;
}
