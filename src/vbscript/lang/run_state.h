#pragma once
// The state of one run of scripts: the objects the host gave it, the Err object, the locale,
// the random seed, the time-out and the call depth, and the error the running statement
// raised. A server gives each request a run state of its own; everything a script changes
// while it runs lives here or in its module instances, never in the compiled program.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"
#include "vbscript/lang/ast.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::vbs {

class ErrObject;

struct NamedObject {
  std::string name;
  Ref<AutoObject> object;
  bool addMembers = false;
};

// The error a run stops with when it exceeds its time-out (an aborted operation).
constexpr int32_t kTimeoutError = static_cast<int32_t>(0x80004004u);

// Thrown across the host's code when a run must stop whatever the script does (time-out): On
// Error Resume Next does not trap it.
struct ScriptAbort {
  AutoError error;
};

// A run-time error on its way from the operation that raised it to the statement that traps
// it (On Error Resume Next) or to the host. Inside the interpreter errors travel as this
// state and a false return, not as C++ exceptions: trapping an error costs about as much as
// running a statement.
struct Fault {
  int32_t number = 0;         // 0: no error
  std::string description;    // empty: the standard text of the number
  std::string source;         // empty: the runtime's own source text
  std::string helpFile;
  int32_t helpContext = 0;
  bool abort = false;         // time-out: not trapped
  bool placed = false;        // the statement that raised it is known
  SourcePos pos = 0;
  std::shared_ptr<const SourceText> where;

  std::string text() const;   // the description, or the standard text of the number
};

class RunState : public RefCounted {
 public:
  RunState();
  ~RunState() override;

  // Objects of the host, visible by name in every module of the run.
  void addObject(std::string name, Ref<AutoObject> obj, bool addMembers);
  int findObject(std::string_view n) const;
  // The object at a position; null when the host has not given it or took it back (Reset).
  const NamedObject* object(size_t i) const {
    return i < named_.size() && named_[i].object ? &named_[i] : nullptr;
  }
  size_t objectCount() const { return named_.size(); }

  ErrObject& err() { return *err_; }
  Ref<AutoObject> errObject() const;

  // Time-out: a run that starts now stops after `ms` milliseconds (negative: never).
  void startClock(int64_t timeoutMs);
  void stopClock() { timed_ = false; }
  // Called on every loop turn and procedure call; cheap until the budget of turns is used
  // up. False when the time is up (the fault is set).
  bool tick() { return --budget_ > 0 || checkTime(); }

  // Call depth and stack space: "Out of stack space" (28) before the process runs out.
  bool enter();
  void leave() { --depth_; }
  const char* stackLimit() const { return stackLimit_; }

  // The error being raised.
  Fault& fault() { return fault_; }
  bool failed() const { return fault_.number != 0; }
  // Raise an error; always false, for `return fail(...)`.
  bool fail(int32_t number);
  bool fail(int32_t number, std::string description);
  bool fail(const AutoError& e);
  // "Variable is undefined: 'x'": the standard text with the name.
  bool failNamed(int32_t number, std::string_view name);
  void clearFault();
  // The pending error as an exception, for code outside the interpreter.
  [[noreturn]] void throwFault();

  // Drops all named objects and the Err state; modules are shut down by their owner.
  void shutdown();

  // The classes CreateObject makes besides the runtime library's own (the library's creatable
  // classes, given by the host); none when null.
  const ClassFactory* classes = nullptr;
  // Whether CreateObject makes the file system object; a host running scripts it does not
  // trust turns it off.
  bool fileSystem = true;
  uint32_t randomSeed = 0x50000;
  // The locale SetLocale recorded (formats stay those of 1033).
  int32_t locale = 1033;
  // Option Explicit of the code the host added: code the script makes while it runs (Execute,
  // ExecuteGlobal, Eval) declares its names too.
  bool optionExplicit = false;

 private:
  bool checkTime();

  std::vector<NamedObject> named_;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> namedIndex_;
  Ref<ErrObject> err_;
  Fault fault_;
  bool timed_ = false;
  int64_t timeoutMs_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  int64_t budget_ = 1 << 14;
  int depth_ = 0;
  const char* stackLimit_ = nullptr;
};

// RAII for RunState::enter/leave once entered.
struct CallDepth {
  RunState& rs;
  ~CallDepth() { rs.leave(); }
};

}  // namespace vareru::vbs
