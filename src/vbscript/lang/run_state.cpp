/*
 * Keeps the bookkeeping of a RunState: the table of host objects, the time-out clock, the
 * call-depth and stack check, and the pending Fault. fail resets every Fault field, sets the new
 * ones and returns false. Only throwFault turns the fault into a C++ exception.
 */
#include "vbscript/lang/run_state.h"

#include "vbscript/lang/err_object.h"
#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/stack_guard.h"

namespace vareru::vbs {

namespace {

// Deepest script call nesting; each level costs a few frames of the interpreter's C++ stack.
constexpr int kMaxCallDepth = 2000;

}  // namespace

std::string Fault::text() const {
  // Falls back from the description to the number's standard text, and then to a generic text when
  // the number has none.
  if (!description.empty()) return description;
  std::string t = standardErrorText(number);
  return t.empty() ? std::string("Unknown runtime error") : t;
}

RunState::RunState() : err_(makeRef<ErrObject>()) {}

RunState::~RunState() = default;

Ref<AutoObject> RunState::errObject() const { return err_; }

void RunState::addObject(std::string name, Ref<AutoObject> obj, bool addMembers) {
  // A name already present gets its object and flag replaced in place at the same index, so code
  // bound to that index sees the new object.
  auto it = namedIndex_.find(name);
  if (it != namedIndex_.end()) {
    named_[it->second].object = std::move(obj);
    named_[it->second].addMembers = addMembers;
    return;
  }
  namedIndex_.emplace(name, static_cast<uint32_t>(named_.size()));
  named_.push_back(NamedObject{std::move(name), std::move(obj), addMembers});
}

int RunState::findObject(std::string_view n) const {
  auto it = namedIndex_.find(n);
  return it == namedIndex_.end() ? -1 : static_cast<int>(it->second);
}

void RunState::startClock(int64_t timeoutMs) {
  timeoutMs_ = timeoutMs;
  timed_ = timeoutMs >= 0;
  if (timed_) deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Resets the turn budget, so the first clock reading comes after 16384 ticks.
  budget_ = 1 << 14;
}

bool RunState::checkTime() {
  budget_ = 1 << 14;
  if (timed_ && std::chrono::steady_clock::now() >= deadline_) {
    // timed_ is cleared first so the time-out is raised only once. abort keeps On Error Resume
    // Next from trapping it.
    timed_ = false;
    fail(kTimeoutError, "Script timed out after " + std::to_string(timeoutMs_) + " ms");
    fault_.abort = true;
    return false;
  }
  return true;
}

bool RunState::enter() {
  if (!stackLimit_) stackLimit_ = stackLimitOfThread();
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  // Fails when either the depth cap is reached or the current frame lies below the thread's stack
  // limit; a null limit skips the stack test.
  if (depth_ >= kMaxCallDepth || (stackLimit_ && here < stackLimit_)) return fail(err::OutOfStackSpace);
  ++depth_;
  return tick();
}

bool RunState::fail(int32_t number) {
  fault_.number = number;
  fault_.description.clear();
  fault_.source.clear();
  fault_.helpFile.clear();
  fault_.helpContext = 0;
  fault_.abort = false;
  fault_.placed = false;
  fault_.where.reset();
  return false;
}

bool RunState::fail(int32_t number, std::string description) {
  fail(number);
  fault_.description = std::move(description);
  return false;
}

bool RunState::fail(const AutoError& e) {
  fail(e.number(), e.description());
  fault_.source = e.source();
  // A ScriptError also keeps its position and source text, so throwFault can raise it again with
  // its place.
  if (const auto* se = dynamic_cast<const ScriptError*>(&e)) {
    // Raised by script code the host called back: it keeps the place where it happened.
    fault_.placed = true;
    fault_.pos = se->pos();
    fault_.where = se->sourceText();
  }
  return false;
}

bool RunState::failNamed(int32_t number, std::string_view name) {
  std::string text = standardErrorText(number);
  text += ": '";
  text += name;
  text += "'";
  return fail(number, std::move(text));
}

// Description, source and help fields are left as they are; only the number tells whether a fault
// is pending.
void RunState::clearFault() {
  fault_.number = 0;
  fault_.abort = false;
  fault_.placed = false;
  fault_.where.reset();
}

void RunState::throwFault() {
  // Copies and clears the fault before throwing, so the state is clean when the exception leaves.
  // abort is checked before placed, so a time-out is never raised as a ScriptError.
  Fault f = fault_;
  clearFault();
  AutoError e(f.number, f.text(), f.source.empty() ? std::string(kRuntimeErrorSource) : f.source);
  if (f.abort) throw ScriptAbort{e};
  if (f.placed) throw ScriptError(e, f.pos, f.where);
  throw e;
}

void RunState::shutdown() {
  // The objects move to a local, so they are released only after the vector and index are empty
  // and Err is cleared.
  std::vector<NamedObject> named = std::move(named_);
  named_.clear();
  namedIndex_.clear();
  err_->clear();
}

}  // namespace vareru::vbs
