#pragma once
// The interpreter: runs resolved syntax trees. Statements run in order within a frame; each
// procedure call gets a frame whose slots point at its own values or, for parameters passed
// by reference, at the caller's variables.
#include <memory>
#include <span>

#include "core/auto_error.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class Module;
class Runtime;
class ScriptObject;

// A run-time error with the place of the statement that raised it.
class ScriptError : public AutoError {
 public:
  ScriptError(const AutoError& e, int line, int column, std::shared_ptr<const SourceText> source)
      : AutoError(e.number(), e.description(), e.source()), line_(line), column_(column), source_(std::move(source)) {}
  int line() const noexcept { return line_; }
  int column() const noexcept { return column_; }
  std::string lineText() const { return source_ ? source_->lineText(line_) : std::string(); }

 private:
  int line_;
  int column_;
  std::shared_ptr<const SourceText> source_;
};

// Runs the module-level statements of a unit the resolver has bound to `module`.
void runUnit(Module& module, const Unit& unit);

// Calls a procedure. `args` point at the argument values; parameters passed by reference
// write through them.
Variant callProcedure(Module& module, const Procedure& proc, ScriptObject* me, std::span<Variant* const> args);

// Invokes member `member` of a script object (fields, methods, properties).
Variant invokeScriptMember(ScriptObject& obj, int member, uint8_t kind, std::span<Variant* const> args);

}  // namespace vareru::vbs
