#pragma once
// The parser: builds the syntax tree of one piece of code (module-level statements,
// procedures, classes). It stops at the first error with a CompileError that tells the number,
// line and column. Nesting is bounded, so hostile input fails cleanly instead of exhausting
// the stack.
#include <memory>
#include <string_view>

#include "vbscript/lang/ast.h"

namespace vareru::vbs {

// Parses one piece of code; `name` is what the host calls it (a file name), for error reports.
std::unique_ptr<Unit> parse(std::string_view source, std::string_view name = {});

}  // namespace vareru::vbs
