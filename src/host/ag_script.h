#pragma once
// AGScript: the script host. It owns the VBScript engine in which all generation logic runs,
// shows the project objects to scripts, loads three kinds of code into separate modules,
// validates a project before generation, runs compiled template scripts to get page text
// (BuildNewCode) and evaluates single system functions for the condition language (BuildCode).
// Every failure is reported in ProjErr; callers test it after each call.
//
//   module    holds
//   System    locale code, common code (LoadCurrent), system code, user code, and the compiled
//             template script being run (zvScriptEngine)
//   $User     user code only, to list the user's functions
//   Validate  validation code: functions without arguments that return True when the project
//             may be generated
//
// Scripts reach the objects given to Initialize as PROJ, DB, Controls, LANG, SCRPT (the host's
// AGUserScript) and FILTERS. Where the code comes from is read from the registry's general
// settings when the host is made: SYSCODE (an XML list of system code files, development mode;
// empty selects the built-in system code), SYSCODEPREFIX and SYSCODESUFFIX (the prologue and
// epilogue of each system function in development mode), USERCODE, COMMONCODE and VALIDATECODE
// (an XML list of validation code files; empty selects the built-in validation code).
//
//   auto host = makeRef<AGScript>();
//   host->Initialize(project, project->db(), controls, engineLanguage(), engineFilters());
//   if (host->Validate()) page = host->BuildNewCode(script, 2, timeoutMs);
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/member_table.h"
#include "core/text.h"
#include "host/ag_user_script.h"

namespace vareru {

class ClassFactory;

namespace vbs {
class ScriptControl;
class ScriptModule;
}  // namespace vbs

class AGScript : public AutoClass<AGScript> {
 public:
  static const MemberTable& members();

  // Creates the engine and reads the six code settings.
  AGScript();
  ~AGScript() override;
  AGScript(const AGScript&) = delete;
  AGScript& operator=(const AGScript&) = delete;

  // The classes scripts may create by name (CreateObject). Without it the host takes the
  // project's own (DIZ::operations().classes()) when Initialize is given a project that has them.
  void setClassFactory(const ClassFactory* classes);

  // Empties the engine, adds the six named objects (an object passed as Nothing is left out),
  // then loads the system, validation and user code, stopping at the first failure.
  void Initialize(const Ref<AutoObject>& proj, const Ref<AutoObject>& db, const Ref<AutoObject>& controls,
                  const Ref<AutoObject>& Lang, const Ref<AutoObject>& filter);
  bool IsInitialized() const { return initialised_; }
  // Uninitialised, the engine emptied of code and objects.
  void Reset();
  // Adds a file of user code (an extension's usercode.vbs) to the user and System modules.
  void AddUserCode(const std::string& sFile);
  // Whether sModule is a system function (letter case ignored): in built-in mode every
  // procedure of the System module after the system code; in development mode the
  // overridable functions of the file list.
  bool ModuleExist(const std::string& sModule) const { return systemSet_.count(sModule) != 0; }
  // Whether sModule is a procedure of the user code (letter case ignored).
  bool UserModuleExist(const std::string& sModule) const { return userSet_.count(sModule) != 0; }
  // Runs every validation function in order; false at the first that fails or returns False.
  bool Validate();
  // The value of the system function `module` run with the current control, table and field
  // loaded; str unchanged when ProjErr is already set or module is not a system function.
  Variant BuildCode(const std::string& module, const Variant& str);
  // Runs a compiled template script (its function zvScriptEngine) with LoadCurrent(bInitType)
  // and returns its text; empty after a syntax or run-time error (message in ProjErr). A
  // time-out of 0 or less means the engine's default (ScriptControl::kDefaultTimeout).
  std::string BuildNewCode(const std::string& str, int16_t bInitType, int32_t lTimeout);

  // For C++ callers and tests.
  const std::vector<std::string>& systemNames() const { return systemNames_; }
  const std::vector<std::string>& userNames() const { return userNames_; }
  const std::vector<std::string>& validationNames() const { return validationNames_; }
  Ref<AGUserScript> userScript() const { return scrpt_; }
  vbs::ScriptControl& engineControl() const { return *engine_; }
  // The level of LoadCurrent that matches what the collections have selected: 2 when a
  // control and a table are current, 1 when only a control is, else 0.
  int16_t currentLevel() const;

 private:
  using NameSet = std::unordered_set<std::string, text::IHash, text::IEqual>;

  // Empties the engine and the lists of names taken from it.
  void forgetCode();
  void loadSystemCode(const std::string& lang);
  void loadSystemFiles();
  std::string compileSystemFile(const std::string& text, bool multiline, bool indent, const std::string& fname);
  void loadValidationCode();
  void loadUserCode();
  // Adds code to a module; false (with the syntax error reported for moduleName) on failure.
  bool addCode(vbs::ScriptModule& module, const std::string& code, const std::string& moduleName);
  void reportSyntaxError(const std::string& moduleName);
  void setSystemNames(std::vector<std::string> names);
  void addUserNames(const std::vector<std::string>& names);
  std::string destinationFolder() const;
  void writeDiagnostic(const std::string& name, const std::string& text) const;
  void runtimeErrorBoxes();

  Ref<vbs::ScriptControl> engine_;
  Ref<vbs::ScriptModule> system_;
  Ref<vbs::ScriptModule> user_;
  Ref<vbs::ScriptModule> validate_;
  Ref<AGUserScript> scrpt_ = makeRef<AGUserScript>();
  const ClassFactory* classes_ = nullptr;

  // The six code settings.
  std::string sysCode_, sysCodePrefix_, sysCodeSuffix_, userCodePath_, commonCodePath_, validateCodePath_;
  std::string prefixText_, suffixText_;
  std::string commonCode_, userCode_, validationCode_;

  std::vector<std::string> systemNames_, userNames_, validationNames_;
  NameSet systemSet_, userSet_;
  bool initialised_ = false;
  Variant evaluation_;

  // The objects Initialize was given, read to find what is current.
  Ref<AutoObject> proj_, db_, controls_;
};

// The host of the calling thread's generation run, or null (engine-wide state).
Ref<AGScript> sharedScriptHost();
void setSharedScriptHost(Ref<AGScript> host);

// The fixed code texts.
extern const char* const kLocaleCode;
extern const char* const kDefaultCommonCode;
extern const char* const kDefaultUserCode;
// Declares the indentation variable of "~" blocks in the System module, after the locale code.
extern const char* const kIndentDeclaration;

}  // namespace vareru
