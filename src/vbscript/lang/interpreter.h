#pragma once
// The interpreter: runs resolved syntax trees. Statements run in order within a frame; each
// procedure call gets a frame whose slots point at its own values or, for parameters passed
// by reference, at the caller's variables.
//
// Errors travel as the run state's fault and a false return (run_state.h); code outside the
// interpreter turns a fault into an exception at its boundary (RunState::throwFault).
#include <memory>
#include <span>

#include "core/auto_error.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class Module;
class ScriptObject;
struct UnitState;

// A run-time error with the place of the statement that raised it.
class ScriptError : public AutoError {
 public:
  ScriptError(const AutoError& e, SourcePos pos, std::shared_ptr<const SourceText> where);
  // A compile error at a known line and column of `where`.
  ScriptError(const AutoError& e, int line, int column, std::shared_ptr<const SourceText> where);
  int line() const noexcept { return line_; }
  int column() const noexcept { return column_; }
  std::string lineText() const { return where_ ? where_->lineText(line_) : std::string(); }
  // The name of the piece of code it is in, as the host gave it (may be empty).
  std::string sourceName() const { return where_ ? where_->name : std::string(); }
  SourcePos pos() const noexcept { return pos_; }
  const std::shared_ptr<const SourceText>& sourceText() const noexcept { return where_; }

 private:
  int line_ = 0;
  int column_ = 0;
  SourcePos pos_ = 0;
  std::shared_ptr<const SourceText> where_;
};

// Runs the module-level statements of a unit of `module` (its program's or its own; `state`
// holds the tables of a unit that is neither, run once). False when an error stops it; the
// run state's fault holds the error.
bool runUnit(Module& module, const Unit& unit, UnitState* state = nullptr);

// Binds a parsed unit into `module` and runs its statements. A unit that declares procedures
// or classes stays with the module, which calls them later; one of statements only goes once
// they have run. `explicitNames` applies Option Explicit to it. Throws CompileError when
// binding fails; false when running fails (the run state's fault holds the error).
bool addToModule(Module& module, std::unique_ptr<Unit> unit, bool explicitNames);

// Evaluates an expression in the module's scope. Throws CompileError (line 1, the column
// within the expression); false when evaluating fails.
bool evaluateIn(Module& module, std::string_view expression, bool explicitNames, Variant& out);

// Calls a procedure; `args` point at the argument values (parameters passed by reference
// write through them). `state` holds the tables of the procedure's unit when the unit is not
// one of the module's (code compiled for one call). False when an error stops it.
bool callProcedure(Module& module, const Procedure& proc, ScriptObject* me, std::span<Variant* const> args,
                   Variant& result, UnitState* state = nullptr);

// Invokes member `member` of a script object (fields, methods, properties).
bool invokeScriptMember(ScriptObject& obj, int member, uint8_t kind, std::span<Variant* const> args, Variant& result);

}  // namespace vareru::vbs
