// Fuzzes the VBScript lexer, parser and resolver: any input must end in a syntax tree or a
// CompileError, never a crash, a hang or unbounded recursion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/parser.h"
#include "vbscript/lang/program.h"
#include "vbscript/lang/resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vareru;
  using namespace vareru::vbs;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Program program;
  try {
    auto unit = parse(text);
    resolve(*unit, program);
    program.adopt(std::move(unit));
  } catch (const CompileError&) {
  } catch (const AutoError&) {
  }
  return 0;
}
