#pragma once
// The script-control interface: what a host needs to run VBScript. A ScriptControl holds
// named objects and code modules; each module is a separate name space whose module-level
// variables keep their values between calls. Every failing call fills Error (number,
// description, line and column within the added text, the offending line) and raises an
// AutoError with the same number and description.
//
//   ScriptControl sc;
//   sc.AddObject("PROJ", project, false);
//   Ref<ScriptModule> sys = sc.Modules().Add("System");
//   sys->AddCode("Function Twice(x) : Twice = 2 * x : End Function");
//   Variant r = sys->Run("Twice", {Variant(int16_t{21})});
#include <string>
#include <string_view>
#include <vector>

#include "core/member_table.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::vbs {

class Module;
class RunState;
class ScriptControl;

// The last error of a ScriptControl.
class ScriptErrorInfo : public AutoClass<ScriptErrorInfo> {
 public:
  static const MemberTable& members();
  int32_t Number = 0;
  std::string Description;
  std::string Source;
  std::string Text;  // the source line the error is on
  int32_t Line = 0;  // 1-based within the added text; 0 when not known
  int32_t Column = 0;
  void Clear();
  // Called inside a catch block: records the error being handled (a ScriptError with its
  // place, a script abort, any AutoError, running out of memory, any other exception) and
  // throws the AutoError the host sees, with the same number, description and source.
  [[noreturn]] void recordCurrent();
};

class ScriptModule : public AutoClass<ScriptModule> {
 public:
  static const MemberTable& members();

  const std::string& Name() const { return name_; }
  // Compiles the code and runs its module-level statements. Procedures added again under an
  // existing name replace the earlier ones.
  void AddCode(std::string_view code);
  // Names of the module's procedures, in the order they were first defined.
  std::vector<std::string> Procedures() const;
  // Calls a procedure; arguments are passed by value, the result is the function's value
  // (Empty for a Sub).
  Variant Run(std::string_view name, std::vector<Variant> args = {});
  // Evaluates an expression in the module's scope.
  Variant Eval(std::string_view expression);
  // Runs statements in the module's scope.
  void ExecuteStatement(std::string_view statements);

 private:
  friend class ScriptControl;
  ScriptModule(ScriptControl& owner, std::string name);
  ScriptControl* owner_;
  std::string name_;
  Ref<Module> module_;
};

// The modules of a ScriptControl, by name (letter case ignored); "Global" always exists.
class ScriptModules {
 public:
  Ref<ScriptModule> Add(std::string_view name);
  // The module of that name; null when there is none.
  Ref<ScriptModule> Item(std::string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }

 private:
  friend class ScriptControl;
  explicit ScriptModules(ScriptControl& owner) : owner_(&owner) {}
  ScriptControl* owner_;
  std::vector<Ref<ScriptModule>> list_;
};

class ScriptControl : public AutoClass<ScriptControl> {
 public:
  static const MemberTable& members();
  static constexpr std::string_view kGlobalModule = "Global";
  // The default time-out of a run, in milliseconds; -1 means no limit.
  static constexpr int32_t kDefaultTimeout = 10000;

  ScriptControl();
  ~ScriptControl() override;
  ScriptControl(const ScriptControl&) = delete;
  ScriptControl& operator=(const ScriptControl&) = delete;

  const std::string& Language() const { return language_; }
  // Only "VBScript" is available; other names raise error 5.
  void setLanguage(std::string_view language);
  // Discards every module, all code and the named objects.
  void Reset();
  // Makes an object visible by name in every module; with addMembers its members are
  // reachable as global names too.
  void AddObject(std::string_view name, Ref<AutoObject> object, bool addMembers = false);
  ScriptModules& Modules() { return modules_; }
  int32_t Timeout() const { return timeout_; }
  void setTimeout(int32_t ms) { timeout_ = ms; }
  // Sets the time-out and, during a run, starts the run's clock again with it: a host whose
  // script asks for more time (an ASP page setting Server.ScriptTimeout) gets it at once.
  void restartClock(int32_t ms);
  const ScriptErrorInfo& Error() const { return *error_; }
  // The classes scripts create by name besides the runtime library's own (kept across Reset).
  void setClassFactory(const ClassFactory* classes);

  // The global module's AddCode, Run and Eval.
  void AddCode(std::string_view code) { modules_.list_.front()->AddCode(code); }
  Variant Run(std::string_view name, std::vector<Variant> args = {}) {
    return modules_.list_.front()->Run(name, std::move(args));
  }
  Variant Eval(std::string_view expression) { return modules_.list_.front()->Eval(expression); }

 private:
  friend class ScriptModule;
  friend class ScriptModules;
  Ref<ScriptModule> newModule(std::string name);
  void discard();
  // Runs an operation of a module: starts the clock, turns failures into Error.
  template <class F>
  auto guarded(F&& f) -> decltype(f());

  std::string language_ = "VBScript";
  Ref<RunState> runtime_;
  ScriptModules modules_;
  Ref<ScriptErrorInfo> error_;
  int32_t timeout_ = kDefaultTimeout;
  int running_ = 0;
  const ClassFactory* classes_ = nullptr;
};

}  // namespace vareru::vbs
