#pragma once
// Where a page program meets the script engine. A page's script is compiled once, when the
// page is loaded into the cache (compileScript), and that compiled form is shared read-only by
// every request thread. A PageScript is one run of it (a page, or global.asa for an event)
// with the request's objects and its own run state: module values, locale, Err, the random
// seed and Option Explicit never carry over from another request.
#include <cstdint>
#include <memory>
#include <string_view>

#include "asp/page_program.h"
#include "vbscript/host/script_control.h"
#include "vbscript/host/script_program.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::asp {

// Compiles the program's script into program.script; a script that does not compile keeps its
// error in program.scriptError instead, raised by every run of the page.
void compileScript(PageProgram& program);

class PageScript {
 public:
  // A run of the program (compiled now when the cache has not done it).
  PageScript(const PageProgram& program, const ClassFactory& classes, int32_t timeoutMs);
  void addObject(std::string_view name, Ref<AutoObject> object);
  // Runs the program's statements; raises AutoError (error() tells where) when the script fails.
  void run();
  // Calls a procedure the program defines; false when it defines none of that name.
  bool call(std::string_view procedure);
  const vbs::ScriptErrorInfo& error() const { return *error_; }
  // A new time-out for the run in progress (Server.ScriptTimeout).
  void restartClock(int32_t ms) {
    if (run_) run_->restartClock(ms);
  }

 private:
  std::shared_ptr<const vbs::ScriptProgram> script_;
  std::exception_ptr compileError_;
  std::unique_ptr<vbs::ScriptRun> run_;  // null when the script did not compile
  Ref<vbs::ScriptErrorInfo> error_ = makeRef<vbs::ScriptErrorInfo>();
};

}  // namespace vareru::asp
