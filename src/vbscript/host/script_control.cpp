/*
 * Exposes a ScriptControl, its modules and its last error to scripts through member tables, and
 * implements the host-side calls behind them. Every module operation (AddCode, Run, Eval,
 * ExecuteStatement) goes through ScriptControl::guarded. guarded clears Error, times the outermost
 * call against Timeout and, on any failure, lets ScriptErrorInfo::recordCurrent fill Error and
 * throw an AutoError. All modules share one RunState, so named objects and the clock belong to the
 * control, not to a module. Reset shuts every module and the RunState down and starts again with a
 * new Global module; modules the host still holds lose their owner and refuse later calls.
 */
#include "vbscript/host/script_control.h"

#include "core/text.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/err_object.h"
#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/module.h"
#include "vbscript/lang/parser.h"
#include "vbscript/lang/resolver.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

// ---- Error

const MemberTable& ScriptErrorInfo::members() {
  // Each entry but Clear is a getter that ignores its arguments and returns the field as a
  // Variant, so scripts can read the error but change it only through Clear.
  static const MemberTable t("Error", {
      raw("Number", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Number); }),
      raw("Description", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Description); }),
      raw("Source", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Source); }),
      raw("Text", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Text); }),
      raw("Line", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Line); }),
      raw("Column", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<ScriptErrorInfo&>(o).Column); }),
      method("Clear", &ScriptErrorInfo::Clear),
  });
  return t;
}

void ScriptErrorInfo::Clear() {
  Number = 0;
  Description.clear();
  Source.clear();
  Text.clear();
  Line = 0;
  Column = 0;
}

// ---- ScriptControl

const MemberTable& ScriptControl::members() {
  static const MemberTable t("ScriptControl", {
      prop("Language", &ScriptControl::Language, &ScriptControl::setLanguage),
      prop("Timeout", &ScriptControl::Timeout, &ScriptControl::setTimeout),
      method("Reset", &ScriptControl::Reset),
      raw("AddObject", [](AutoObject& o, std::span<Variant> a) {
        // Name and object are required; an absent or missing third argument leaves addMembers
        // false, and arguments past the third are ignored.
        if (a.size() < 2) throw AutoError(err::WrongArgCount);
        static_cast<ScriptControl&>(o).AddObject(toString(a[0]), toObject<AutoObject>(a[1]),
                                                  a.size() > 2 && !a[2].isMissing() && toBool(a[2]));
        return Variant();
      }),
      raw("AddCode", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        static_cast<ScriptControl&>(o).AddCode(toString(a[0]));
        return Variant();
      }),
      raw("Eval", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        return static_cast<ScriptControl&>(o).Eval(toString(a[0]));
      }),
      raw("Run", [](AutoObject& o, std::span<Variant> a) {
        // The first argument names the procedure; the rest are copied into a new vector, so the
        // procedure's changes to its parameters never reach the caller's Variants.
        if (a.empty()) throw AutoError(err::WrongArgCount);
        return static_cast<ScriptControl&>(o).Run(toString(a[0]), std::vector<Variant>(a.begin() + 1, a.end()));
      }),
      raw("Modules", [](AutoObject& o, std::span<Variant> a) {
        auto& sc = static_cast<ScriptControl&>(o);
        if (a.empty()) throw AutoError(err::WrongArgCount);
        // Lookup ignores letter case; an unknown name raises a subscript error here, where Item
        // itself returns null.
        Ref<ScriptModule> m = sc.Modules().Item(toString(a[0]));
        if (!m) throw AutoError(err::SubscriptOutOfRange);
        return Variant(m);
      }),
      raw("AddModule", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        // Add returns the existing module when the name is taken, so adding the same name twice
        // gives the same module.
        return Variant(static_cast<ScriptControl&>(o).Modules().Add(toString(a[0])));
      }),
      raw("Error", [](AutoObject& o, std::span<Variant>) {
        // Hands out the control's own error object, so a script holding it sees later errors, and
        // its Clear empties the control's Error.
        return Variant(Ref<AutoObject>(static_cast<ScriptControl&>(o).error_));
      }),
  });
  return t;
}

ScriptControl::ScriptControl()
    : runtime_(makeRef<RunState>()), modules_(*this), error_(makeRef<ScriptErrorInfo>()) {
  // The Global module is always first in the list; the control's own AddCode, Run and Eval forward
  // to list_.front().
  modules_.list_.push_back(newModule(std::string(kGlobalModule)));
}

// Shuts the modules and the RunState down explicitly and detaches any module the host still holds.
ScriptControl::~ScriptControl() { discard(); }

void ScriptControl::setLanguage(std::string_view language) {
  // The comparison ignores case, so "vbscript" is accepted and stored as "VBScript"; any other
  // name raises InvalidProcedureCall.
  if (!text::iequals(language, "VBScript")) throw AutoError(err::InvalidProcedureCall);
  language_ = "VBScript";
}

Ref<ScriptModule> ScriptControl::newModule(std::string name) {
  // The ScriptModule constructor is private and ScriptControl is its friend, so every module is
  // made here and bound to this control's current RunState.
  Ref<ScriptModule> m(new ScriptModule(*this, std::move(name)));
  return m;
}

void ScriptControl::discard() {
  for (Ref<ScriptModule>& m : modules_.list_) {
    // Each module is shut down before the shared RunState is. Setting owner_ to null makes a
    // module the host still holds throw moduleGone instead of reaching a discarded control.
    m->module_->shutdown();
    m->owner_ = nullptr;
  }
  modules_.list_.clear();
  runtime_->shutdown();
}

void ScriptControl::setClassFactory(const ClassFactory* classes) {
  classes_ = classes;
  // Also kept in classes_, because Reset replaces the RunState and must hand the factory to the
  // new one.
  runtime_->classes = classes;
}

void ScriptControl::Reset() {
  // The old RunState goes with its named objects; the new one gets only the class factory back, so
  // the host must add its objects again.
  discard();
  runtime_ = makeRef<RunState>();
  runtime_->classes = classes_;
  error_->Clear();
  modules_.list_.push_back(newModule(std::string(kGlobalModule)));
}

void ScriptControl::restartClock(int32_t ms) {
  timeout_ = ms;
  // Outside a run only the stored value changes; the next outermost guarded call starts the clock
  // with it.
  if (running_ > 0) runtime_->startClock(ms);
}

void ScriptControl::AddObject(std::string_view name, Ref<AutoObject> object, bool addMembers) {
  // An empty name or a null object raises InvalidProcedureCall before the RunState sees it.
  if (name.empty() || !object) throw AutoError(err::InvalidProcedureCall);
  runtime_->addObject(std::string(name), std::move(object), addMembers);
}

template <class F>
auto ScriptControl::guarded(F&& f) -> decltype(f()) {
  // Each guarded call, nested ones included, starts with an empty Error.
  error_->Clear();
  RunState& rt = *runtime_;
  // keep holds this RunState alive for the whole call. A Reset during the call replaces runtime_,
  // and the Clock below must still stop the clock through rt.
  Ref<RunState> keep = runtime_;
  rt.clearFault();
  struct Clock {
    ScriptControl& sc;
    RunState& rt;
    Clock(ScriptControl& s, RunState& r) : sc(s), rt(r) {
      // running_ counts nested guarded calls. Only the outermost one starts the clock and only its
      // end stops it, so a script that calls back into the control shares one time-out.
      if (sc.running_++ == 0) rt.startClock(sc.timeout_);
    }
    ~Clock() {
      if (--sc.running_ == 0) rt.stopClock();
    }
  };
  try {
    // The Clock lives inside the try, so unwinding stops the clock before the handler records the
    // error.
    Clock clock(*this, rt);
    return f();
  } catch (...) {
    // recordCurrent always throws, so no return is needed after the catch.
    error_->recordCurrent();
  }
}

void ScriptErrorInfo::recordCurrent() {
  auto fill = [&](const AutoError& e, int line, int column, std::string textLine) {
    Number = e.number();
    Description = e.description();
    // An empty source becomes kRuntimeErrorSource, and that Source is also what the rethrown
    // AutoError carries.
    Source = e.source().empty() ? kRuntimeErrorSource : e.source();
    Line = line;
    Column = column;
    Text = std::move(textLine);
  };
  try {
    // Rethrowing the exception being handled lets the typed handlers below sort it. Order matters:
    // ScriptError must come before the AutoError it is, and bad_alloc before std::exception.
    throw;
  } catch (const ScriptError& e) {
    fill(e, e.line(), e.column(), e.lineText());
    // The host receives a plain AutoError; the line, column and line text stay only in Error.
    throw AutoError(e.number(), e.description(), Source);
  } catch (const ScriptAbort& a) {
    fill(a.error, 0, 0, std::string());
    // A script abort rethrows its own error object unchanged.
    throw a.error;
  } catch (const AutoError& e) {
    fill(e, 0, 0, std::string());
    throw AutoError(e.number(), e.description(), Source);
  } catch (const std::bad_alloc&) {
    AutoError e(err::OutOfMemory);
    fill(e, 0, 0, std::string());
    throw e;
  } catch (const std::exception& x) {
    // Any other standard exception becomes an automation error whose description carries what().
    AutoError e(err::AutomationError, std::string("Automation error: ") + x.what(), kRuntimeErrorSource);
    fill(e, 0, 0, std::string());
    throw e;
  }
}

// ---- modules

Ref<ScriptModule> ScriptModules::Add(std::string_view name) {
  // Names are compared ignoring case, so Add("system") returns a module added as "System", which
  // keeps its first spelling.
  if (Ref<ScriptModule> m = Item(name)) return m;
  list_.push_back(owner_->newModule(std::string(name)));
  return list_.back();
}

Ref<ScriptModule> ScriptModules::Item(std::string_view name) const {
  // A linear search in creation order, which finds the Global module the same way as any other.
  for (const Ref<ScriptModule>& m : list_)
    if (text::iequals(m->Name(), name)) return m;
  return nullptr;
}

const MemberTable& ScriptModule::members() {
  static const MemberTable t("Module", {
      prop("Name", &ScriptModule::Name),
      raw("AddCode", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        static_cast<ScriptModule&>(o).AddCode(toString(a[0]));
        return Variant();
      }),
      raw("Run", [](AutoObject& o, std::span<Variant> a) {
        if (a.empty()) throw AutoError(err::WrongArgCount);
        return static_cast<ScriptModule&>(o).Run(toString(a[0]), std::vector<Variant>(a.begin() + 1, a.end()));
      }),
      raw("Eval", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        return static_cast<ScriptModule&>(o).Eval(toString(a[0]));
      }),
      raw("ExecuteStatement", [](AutoObject& o, std::span<Variant> a) {
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        static_cast<ScriptModule&>(o).ExecuteStatement(toString(a[0]));
        return Variant();
      }),
      raw("Procedures", [](AutoObject& o, std::span<Variant>) {
        std::vector<Variant> names;
        for (const std::string& n : static_cast<ScriptModule&>(o).Procedures()) names.push_back(Variant(n));
        return Variant(SafeArray::fromValues(std::move(names)));
      }),
  });
  return t;
}

// module_ is built from name_, not name: name has already been moved into name_, which is declared
// earlier and so initialised first.
ScriptModule::ScriptModule(ScriptControl& owner, std::string name)
    : owner_(&owner), name_(std::move(name)), module_(makeRef<Module>(name_, owner.runtime_)) {}

namespace {
[[noreturn]] void moduleGone() {
  // Every module call checks owner_ first, so after Reset a held module raises this error instead
  // of using the discarded RunState.
  throw AutoError(err::InvalidProcedureCall, "The module was discarded by Reset", kRuntimeErrorSource);
}
}  // namespace

void ScriptModule::AddCode(std::string_view code) {
  if (!owner_) moduleGone();
  owner_->guarded([&] {
    RunState& rs = module_->run();
    bool ok;
    try {
      std::unique_ptr<Unit> unit = parse(code);
      // Code the script makes while it runs follows the Option Explicit of the host's code.
      if (unit->optionExplicit) rs.optionExplicit = true;
      ok = addToModule(*module_, std::move(unit), false);
    } catch (const CompileError& e) {
      // The ScriptError carries the added text, so recordCurrent can fill Line, Column and Text
      // relative to this piece of code.
      throw ScriptError(e, e.line(), e.column(), std::make_shared<SourceText>(code));
    }
    // addToModule returns false when the module-level statements fail at run time; throwFault
    // turns the fault kept in the RunState into an exception.
    if (!ok) rs.throwFault();
    // guarded needs a value to return, so the lambda returns 0, which AddCode discards.
    return 0;
  });
}

// Statements take the same path as AddCode, so they may also define procedures and run at module
// level.
void ScriptModule::ExecuteStatement(std::string_view statements) { AddCode(statements); }

std::vector<std::string> ScriptModule::Procedures() const { return module_->procedureNames(); }

Variant ScriptModule::Run(std::string_view name, std::vector<Variant> args) {
  if (!owner_) moduleGone();
  return owner_->guarded([&] {
    int g = module_->find(name);
    // The name must resolve to a global slot of procedure kind that has a body. A variable, or a
    // procedure slot without proc, raises SubOrFunctionNotDefined.
    if (g < 0 || module_->slot(static_cast<uint32_t>(g)).kind != GlobalKind::Procedure ||
        !module_->slot(static_cast<uint32_t>(g)).proc)
      throw AutoError(err::SubOrFunctionNotDefined);
    const Procedure& p = *module_->slot(static_cast<uint32_t>(g)).proc;
    // The procedure gets pointers into args, the copy this call owns, so by-reference parameters
    // write into it and never into the host's values.
    std::vector<Variant*> ptrs;
    for (Variant& a : args) ptrs.push_back(&a);
    Variant result;
    if (!callProcedure(*module_, p, nullptr, ptrs, result)) module_->run().throwFault();
    return result;
  });
}

Variant ScriptModule::Eval(std::string_view expression) {
  if (!owner_) moduleGone();
  return owner_->guarded([&] {
    Variant result;
    bool ok;
    try {
      ok = evaluateIn(*module_, expression, false, result);
    } catch (const CompileError& e) {
      throw ScriptError(e, e.line(), e.column(), std::make_shared<SourceText>(expression));
    }
    if (!ok) module_->run().throwFault();
    return result;
  });
}

}  // namespace vareru::vbs
