/*
 * Compiles script text once into a shared, read-only Program and runs it in separate per-run
 * state. compile parses and resolves each piece into one Program after declaring the host's object
 * names. A ScriptRun then builds its own RunState and Global module over that Program. Each run,
 * call, eval and execute goes through timed, which starts the clock only for the outermost call
 * and clears any earlier fault.
 */
#include "vbscript/host/script_program.h"

#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/err_object.h"
#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/module.h"
#include "vbscript/lang/parser.h"
#include "vbscript/lang/program.h"
#include "vbscript/lang/resolver.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

// ---- ScriptProgram

ScriptProgram::ScriptProgram(std::shared_ptr<Program> program) : program_(std::move(program)) {}

std::shared_ptr<const ScriptProgram> ScriptProgram::compile(std::string_view code, const Options& options) {
  // Wraps the text as a single unnamed piece.
  Piece one{std::string_view(), code};
  return compile(std::span<const Piece>(&one, 1), options);
}

std::shared_ptr<const ScriptProgram> ScriptProgram::compile(std::span<const Piece> pieces, const Options& options) {
  auto program = std::make_shared<Program>();
  // Object names are declared before any piece is resolved, so code in every piece can find them.
  for (const std::string& name : options.objects) program->declareObject(name);
  for (const Piece& piece : pieces) {
    try {
      std::unique_ptr<Unit> unit = parse(piece.code, piece.name);
      // Each piece is resolved against the Program, which by now already holds the earlier pieces,
      // and is then added to it.
      resolve(*unit, *program, program->optionExplicit());
      program->adopt(std::move(unit));
    } catch (const CompileError& e) {
      // The first failing piece stops the compile. The ScriptError carries that piece's text and
      // name, so line and column count within the piece.
      throw ScriptError(e, e.line(), e.column(), std::make_shared<SourceText>(piece.code, piece.name));
    }
  }
  // Returned as const: from here on the Program is only read, which lets runs on several threads
  // share it.
  return std::make_shared<const ScriptProgram>(std::move(program));
}

std::vector<std::string> ScriptProgram::procedures() const { return program_->procedureNames(); }

// ---- ScriptRun

ScriptRun::ScriptRun(std::shared_ptr<const ScriptProgram> program)
    : program_(std::move(program)), state_(makeRef<RunState>()) {
  // The host's objects the program was compiled for sit where its code looks for them.
  for (const std::string& name : program_->program()->objectNames()) state_->addObject(name, nullptr, false);
  // The run starts with the program's Option Explicit, which eval and execute pass on to code they
  // compile later.
  state_->optionExplicit = program_->program()->optionExplicit();
  module_ = makeRef<Module>("Global", state_, program_->program());
}

ScriptRun::~ScriptRun() {
  // The module is shut down before the RunState it was built on.
  module_->shutdown();
  state_->shutdown();
}

void ScriptRun::addObject(std::string_view name, Ref<AutoObject> object, bool addMembers) {
  if (name.empty() || !object) throw AutoError(err::InvalidProcedureCall);
  state_->addObject(std::string(name), std::move(object), addMembers);
}

void ScriptRun::restartClock(int32_t ms) {
  timeout_ = ms;
  if (running_ > 0) state_->startClock(ms);
}

void ScriptRun::setClassFactory(const ClassFactory* classes) { state_->classes = classes; }

// Runs a call under the time-out (counted from the outermost call) and turns a failure into
// an exception.
template <class F>
auto ScriptRun::timed(F&& f) -> decltype(f()) {
  struct Clock {
    ScriptRun& run;
    explicit Clock(ScriptRun& r) : run(r) {
      // Only the outermost timed call starts the clock, and only its end stops it. Because the
      // Clock is a local, its destructor stops the clock even when f throws.
      if (run.running_++ == 0) run.state_->startClock(run.timeout_);
    }
    ~Clock() {
      if (--run.running_ == 0) run.state_->stopClock();
    }
  } clock(*this);
  state_->clearFault();
  try {
    return f();
  } catch (const ScriptAbort& a) {
    // Only a script abort is unwrapped to its error. ScriptError and every other exception leave
    // unchanged, keeping their line and column.
    throw a.error;
  }
}

void ScriptRun::run() {
  timed([&] {
    // Units run in compile order; the first that fails throws, and the later ones do not run.
    for (const auto& unit : program_->program()->units())
      if (!runUnit(*module_, *unit)) state_->throwFault();
    return 0;
  });
}

Variant ScriptRun::call(std::string_view procedure, std::vector<Variant> args) {
  return timed([&] {
    int g = module_->find(procedure);
    // Unlike ScriptControl's Run, the description ends with the missing procedure's name in
    // quotes.
    if (g < 0 || module_->slot(static_cast<uint32_t>(g)).kind != GlobalKind::Procedure ||
        !module_->slot(static_cast<uint32_t>(g)).proc)
      throw AutoError(err::SubOrFunctionNotDefined, standardErrorText(err::SubOrFunctionNotDefined) + ": '" + std::string(procedure) + "'", kRuntimeErrorSource);
    std::vector<Variant*> ptrs;
    // Pointers into the by-value args, so by-reference parameters change only this call's copies.
    for (Variant& a : args) ptrs.push_back(&a);
    Variant result;
    if (!callProcedure(*module_, *module_->slot(static_cast<uint32_t>(g)).proc, nullptr, ptrs, result))
      state_->throwFault();
    return result;
  });
}

Variant ScriptRun::eval(std::string_view expression) {
  return timed([&] {
    Variant result;
    bool ok;
    try {
      // The expression is compiled under this run's Option Explicit setting.
      ok = evaluateIn(*module_, expression, state_->optionExplicit, result);
    } catch (const CompileError& e) {
      throw ScriptError(e, e.line(), e.column(), std::make_shared<SourceText>(expression));
    }
    if (!ok) state_->throwFault();
    return result;
  });
}

void ScriptRun::execute(std::string_view statements) {
  timed([&] {
    bool ok;
    try {
      // The statements join this run's module under the run's Option Explicit setting, as AddCode
      // does for a ScriptControl module.
      ok = addToModule(*module_, parse(statements), state_->optionExplicit);
    } catch (const CompileError& e) {
      throw ScriptError(e, e.line(), e.column(), std::make_shared<SourceText>(statements));
    }
    if (!ok) state_->throwFault();
    return 0;
  });
}

}  // namespace vareru::vbs
