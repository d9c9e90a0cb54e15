// Fuzzes the template parser: any text parses without a crash, and the blocks it leaves cover
// the text in order with positions that agree with their values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/engine_state.h"
#include "core/text.h"
#include "template/ag_parser.h"

using namespace vareru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string src(reinterpret_cast<const char*>(data), size);
  engine().ProjErr.clear();
  auto p = makeRef<AGParser>();
  p->Parse(src);

  size_t byteEnd = 0;
  for (const ParserBlock& b : p->blocks()) {
    if (b.Type < agc_Block_Script || b.Type > agc_Block_Content) abort();
    if (b.byteStart < byteEnd || b.byteStart + b.byteLength > src.size()) abort();
    const std::string_view value = p->valueOf(b);
    if (static_cast<size_t>(b.Length) != text::length(value)) abort();
    if (static_cast<size_t>(b.Start) != text::length(std::string_view(src).substr(0, b.byteStart)) + 1) abort();
    if (b.Type == agc_Block_Content && value.find("<!--##") != std::string_view::npos) abort();
    byteEnd = b.byteStart + b.byteLength;
  }
  // Without an error the blocks reach the end of the text (a directive ends before "##-->").
  if (engine().ProjErr.empty()) {
    if (p->blocks().empty() != src.empty()) abort();
    if (!src.empty() && byteEnd + (p->blocks().back().Type == agc_Block_Content ? 0 : 5) != src.size()) abort();
  }

  for (int32_t i = 0; i <= p->Count() + 1; ++i) {
    p->setBlockID(i);
    (void)p->BlockType();
    (void)p->BlockName();
    (void)p->BlockValue();
    (void)p->BlockIndent();
  }
  return 0;
}
