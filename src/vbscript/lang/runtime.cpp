#include "vbscript/lang/runtime.h"

#include <pthread.h>

#include "vbscript/lang/err_object.h"

namespace vareru::vbs {

namespace {

// Deepest script call nesting; each level costs a few frames of the interpreter's C++ stack.
constexpr int kMaxCallDepth = 2000;
// Stack kept free below the deepest script call, for the runtime and the host's own calls.
constexpr size_t kStackReserve = 512 * 1024;

// The lowest usable stack address of the calling thread, with the reserve added.
const char* stackLimitOfThread() {
  thread_local const char* limit = [] {
    pthread_attr_t attr;
    const char* result = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 2 * kStackReserve)
        result = static_cast<const char*>(addr) + kStackReserve;
      pthread_attr_destroy(&attr);
    }
    return result;
  }();
  return limit;
}

}  // namespace

ClassDecl::ClassDecl() = default;
ClassDecl::~ClassDecl() = default;

uint32_t Module::add(std::string n, GlobalKind kind) {
  uint32_t i = static_cast<uint32_t>(globals_.size());
  index_.emplace(n, i);
  GlobalSlot s;
  s.name = std::move(n);
  s.kind = kind;
  globals_.push_back(std::move(s));
  ++version_;
  return i;
}

void Module::noteProcedure(const std::string& n) {
  for (const std::string& p : procNames_)
    if (text::iequals(p, n)) return;
  procNames_.push_back(n);
}

void Module::shutdown() {
  // Values go first while the module still runs code, so Class_Terminate of instances held in
  // globals runs; terminate handlers may store values again, so a few rounds empty everything.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (GlobalSlot& g : globals_) {
      if (g.value.isEmpty()) continue;
      any = true;
      Variant old = std::move(g.value);
      g.value = Variant();
    }
    if (!any) break;
  }
  alive_ = false;
  for (GlobalSlot& g : globals_) {
    g.value = Variant();
    g.proc = nullptr;
    g.cls = nullptr;
  }
  procNames_.clear();
}

Runtime::Runtime() : err_(makeRef<ErrObject>()) {}

Runtime::~Runtime() = default;

Ref<AutoObject> Runtime::errObject() const { return err_; }

void Runtime::addObject(std::string name, Ref<AutoObject> obj, bool addMembers) {
  auto it = namedIndex_.find(name);
  if (it != namedIndex_.end()) {
    named_[it->second].object = std::move(obj);
    named_[it->second].addMembers = addMembers;
    return;
  }
  namedIndex_.emplace(name, static_cast<uint32_t>(named_.size()));
  named_.push_back(NamedObject{std::move(name), std::move(obj), addMembers});
}

int Runtime::findObject(std::string_view n) const {
  auto it = namedIndex_.find(n);
  return it == namedIndex_.end() ? -1 : static_cast<int>(it->second);
}

void Runtime::startClock(int64_t timeoutMs) {
  timeoutMs_ = timeoutMs;
  timed_ = timeoutMs >= 0;
  if (timed_) deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  budget_ = 1 << 14;
}

void Runtime::checkTime() {
  budget_ = 1 << 14;
  if (timed_ && std::chrono::steady_clock::now() >= deadline_) {
    timed_ = false;
    throw ScriptAbort{AutoError(kTimeoutError, "Script timed out after " + std::to_string(timeoutMs_) + " ms",
                                "VBScript runtime error")};
  }
}

void Runtime::enter() {
  if (!stackLimit_) stackLimit_ = stackLimitOfThread();
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (depth_ >= kMaxCallDepth || (stackLimit_ && here < stackLimit_)) throw AutoError(err::OutOfStackSpace);
  ++depth_;
  tick();
}

void Runtime::shutdown() {
  std::vector<NamedObject> named = std::move(named_);
  named_.clear();
  namedIndex_.clear();
  err_->clear();
}

}  // namespace vareru::vbs
