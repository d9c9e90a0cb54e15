#pragma once
// Run-time state of the engine: the modules with their global slots, the objects the host
// gave the engine, the Err object and the limits that stop runaway scripts (time-out, call
// depth, stack space).
#include <chrono>
#include <deque>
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
class Runtime;

enum class GlobalKind : uint8_t { Variable, Const, Procedure, Class };

struct GlobalSlot {
  std::string name;
  GlobalKind kind = GlobalKind::Variable;
  Variant value;
  Ref<Procedure> proc;
  Ref<ClassDecl> cls;
};

// A module: one name space of globals, procedures and classes. Slots are never removed or
// moved while the module lives, so compiled code can keep slot numbers and the addresses of
// variables passed by reference.
class Module : public RefCounted {
 public:
  Module(std::string name, Ref<Runtime> rt) : name_(std::move(name)), runtime_(std::move(rt)) {}

  const std::string& name() const { return name_; }
  Runtime& runtime() const { return *runtime_; }

  int find(std::string_view n) const {
    auto it = index_.find(n);
    return it == index_.end() ? -1 : static_cast<int>(it->second);
  }
  uint32_t add(std::string n, GlobalKind kind);
  GlobalSlot& slot(uint32_t i) { return globals_[i]; }
  size_t size() const { return globals_.size(); }
  // Bumped whenever a name is added; names looked up at run time cache against it.
  uint32_t version() const { return version_; }

  // Procedures in the order they were first defined.
  const std::vector<std::string>& procedureNames() const { return procNames_; }
  void noteProcedure(const std::string& n);

  // Drops every value, procedure and class (running Class_Terminate of instances that go),
  // which breaks the reference cycles between classes, instances and the module.
  void shutdown();
  bool alive() const { return alive_; }

 private:
  std::string name_;
  Ref<Runtime> runtime_;
  std::deque<GlobalSlot> globals_;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> index_;
  std::vector<std::string> procNames_;
  uint32_t version_ = 1;
  bool alive_ = true;
};

struct NamedObject {
  std::string name;
  Ref<AutoObject> object;
  bool addMembers = false;
};

// The error a run stops with when it exceeds its time-out (an aborted operation).
constexpr int32_t kTimeoutError = static_cast<int32_t>(0x80004004u);

// Thrown when a run must stop whatever the script does (time-out): On Error Resume Next does
// not catch it.
struct ScriptAbort {
  AutoError error;
};

class Runtime : public RefCounted {
 public:
  Runtime();
  ~Runtime() override;

  // Objects of the host, visible by name in every module.
  void addObject(std::string name, Ref<AutoObject> obj, bool addMembers);
  int findObject(std::string_view n) const;
  // Code compiled before a Reset may still run (an instance the host kept): its objects are
  // gone, which it sees as "Object required".
  const NamedObject& object(size_t i) const {
    if (i >= named_.size() || !named_[i].object) throw AutoError(err::ObjectRequired);
    return named_[i];
  }
  size_t objectCount() const { return named_.size(); }

  ErrObject& err() { return *err_; }
  Ref<AutoObject> errObject() const;

  // Time-out: a run that started at `start` stops after `ms` milliseconds (negative: never).
  void startClock(int64_t timeoutMs);
  void stopClock() { timed_ = false; }
  // Called on every loop turn and procedure call; cheap until the budget of turns is used up.
  void tick() {
    if (--budget_ <= 0) checkTime();
  }

  // Call depth and stack space: raises "Out of stack space" (28) before the process runs out.
  void enter();
  void leave() { --depth_; }

  // Drops all named objects and the Err state; modules are shut down by their owner.
  void shutdown();

  // The classes CreateObject makes besides the runtime library's own (the library's creatable
  // classes, given by the host); none when null.
  const ClassFactory* classes = nullptr;

  uint32_t randomSeed = 0x50000;
  // The locale SetLocale recorded (formats stay those of 1033).
  int32_t locale = 1033;

 private:
  void checkTime();

  std::vector<NamedObject> named_;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> namedIndex_;
  Ref<ErrObject> err_;
  bool timed_ = false;
  int64_t timeoutMs_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  int64_t budget_ = 1 << 14;
  int depth_ = 0;
  const char* stackLimit_ = nullptr;
};

// RAII for Runtime::enter/leave.
struct CallDepth {
  Runtime& rt;
  explicit CallDepth(Runtime& r) : rt(r) { rt.enter(); }
  ~CallDepth() { rt.leave(); }
};

}  // namespace vareru::vbs
