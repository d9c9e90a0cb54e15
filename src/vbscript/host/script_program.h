#pragma once
// Compile once, run many. A server compiles a page's script once and runs it for every request,
// on as many threads as it has: the compiled ScriptProgram is only read after compiling, so
// any number of threads may run it at the same time, while each ScriptRun holds one run's
// state (the module's values, Err, the locale, the random seed, the host's objects, the
// time-out) and belongs to one thread at a time.
//
//   // Once, on any thread:
//   ScriptProgram::Options options;
//   options.objects = {"Response", "Request", "Server"};
//   std::shared_ptr<const ScriptProgram> page = ScriptProgram::compile(source, options);
//
//   // For each request, on its thread:
//   ScriptRun run(page);
//   run.addObject("Response", response);
//   run.run();                          // the page's statements
//   Variant v = run.call("Total", {Variant(int16_t{3})});
//
// Errors leave as ScriptError (an AutoError with the line, column and text of the statement):
// compile errors from compile, run-time errors from run, call, eval and execute.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/auto_object.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::vbs {

class Module;
class Program;
class RunState;

class ScriptProgram {
 public:
  struct Options {
    // The host objects every run will supply (ScriptRun::addObject), by name; code reaches
    // them without a lookup. Module-level code must find its objects here: there a name
    // nothing declares is a variable of the module (procedures still find other objects
    // when first used).
    std::vector<std::string> objects;
  };

  // Compiles code as one module. Throws ScriptError for a syntax error.
  static std::shared_ptr<const ScriptProgram> compile(std::string_view code, const Options& options);
  static std::shared_ptr<const ScriptProgram> compile(std::string_view code) { return compile(code, Options{}); }
  // Several pieces of code in one module (a page and its included files), compiled and later
  // run in this order. Errors name the piece they are in (ScriptError::sourceName()).
  struct Piece {
    std::string_view name;
    std::string_view code;
  };
  static std::shared_ptr<const ScriptProgram> compile(std::span<const Piece> pieces, const Options& options);

  // Procedures in the order they were first defined.
  std::vector<std::string> procedures() const;

  explicit ScriptProgram(std::shared_ptr<Program> program);
  const std::shared_ptr<const Program>& program() const { return program_; }

 private:
  std::shared_ptr<const Program> program_;
};

class ScriptRun {
 public:
  // The default time-out of a run, in milliseconds; -1 means no limit.
  static constexpr int32_t kDefaultTimeout = 10000;

  explicit ScriptRun(std::shared_ptr<const ScriptProgram> program);
  // Drops the run's values (running Class_Terminate of the script objects that go).
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // An object of the host, visible by name; with addMembers its members are global names too.
  void addObject(std::string_view name, Ref<AutoObject> object, bool addMembers = false);
  // The classes CreateObject makes besides the runtime library's own.
  void setClassFactory(const ClassFactory* classes);
  // Time-out of each call below, in milliseconds; -1 means no limit.
  void setTimeout(int32_t ms) { timeout_ = ms; }
  // A new time-out that also restarts the clock of the call in progress (a script that asks
  // its host for more time).
  void restartClock(int32_t ms);

  // Runs the program's module-level statements.
  void run();
  // Calls a procedure of the program; arguments are passed by value.
  Variant call(std::string_view procedure, std::vector<Variant> args = {});
  // Evaluates an expression, or runs statements, in the module of this run.
  Variant eval(std::string_view expression);
  void execute(std::string_view statements);

  // This run's state: locale, random seed, Err (run_state.h).
  RunState& state() { return *state_; }

 private:
  template <class F>
  auto timed(F&& f) -> decltype(f());

  std::shared_ptr<const ScriptProgram> program_;
  Ref<RunState> state_;
  Ref<Module> module_;
  int32_t timeout_ = kDefaultTimeout;
  int running_ = 0;
};

}  // namespace vareru::vbs
