#pragma once
// Where a page program meets the script engine. A PageScript runs one program (a page, or
// global.asa for an event) with the request's objects and its own run state: locale, Err, the
// random seed and Option Explicit never carry over from another request.
//
// Today each PageScript compiles the program's script in an engine instance of its own, which
// is what gives a run state no other request shares. When the engine can run one compiled
// program on many threads at once, the compiled form moves into PageProgram (built once, shared
// read-only) and a PageScript only makes the run state; nothing outside this file changes.
#include <string>
#include <string_view>

#include "asp/page_program.h"
#include "vbscript/host/script_control.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::asp {

class PageScript {
 public:
  PageScript(const ClassFactory& classes, int32_t timeoutMs);
  void addObject(std::string_view name, Ref<AutoObject> object);
  // Runs the program's statements; raises AutoError (error() tells where) when the script fails.
  void run(const PageProgram& program);
  // Calls a procedure the program defines; false when it defines none of that name.
  bool call(std::string_view procedure);
  const vbs::ScriptErrorInfo& error() const { return control_.Error(); }
  // A new time-out for the run in progress (Server.ScriptTimeout).
  void restartClock(int32_t ms) { control_.restartClock(ms); }

 private:
  vbs::ScriptControl control_;
};

}  // namespace vareru::asp
