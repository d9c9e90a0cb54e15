#include "host/ag_script.h"

#include <pugixml.hpp>

#include "core/engine_state.h"
#include "core/variant_convert.h"
#include "host/code_files.h"
#include "host/script_literals.h"
#include "model/diz.h"
#include "support/common_utils.h"
#include "support/dialogs.h"
#include "support/diz_status.h"
#include "support/path_text.h"
#include "template/ag_parser.h"
#include "template/diz_controls.h"
#include "vbscript/host/script_control.h"

namespace vareru {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr int kCritical = 16;  // vbOKOnly + vbCritical

std::string setting(const char* name) {
  return toString(ReadRegistryValue("HKCU", engine().regKeys.general, name));
}

void fail(std::string text) { engine().ProjErr = std::move(text); }
bool failed() { return !engine().ProjErr.empty(); }

// A Boolean attribute of a file list entry: "true"/"false" in any letter case or a number; a
// missing or unreadable one counts as false.
bool boolAttribute(const pugi::xml_node& n, const char* name) {
  const std::string v(text::trimSpaces(n.attribute(name).value()));
  if (std::optional<bool> b = parseBoolWord(v)) return *b;
  if (std::optional<double> d = parseNumber(v)) return *d != 0;
  return false;
}

std::string trimmedAttribute(const pugi::xml_node& n, const char* name) {
  return std::string(text::trimSpaces(n.attribute(name).value()));
}

// The "file" children of the list's document element, in document order.
std::vector<pugi::xml_node> fileEntries(const pugi::xml_document& doc) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node n : doc.document_element().children())
    if (n.type() == pugi::node_element && text::lower(n.name()) == "file") out.push_back(n);
  return out;
}

bool loadList(pugi::xml_document& doc, const std::string& path) {
  if (path.empty()) return false;
  return static_cast<bool>(doc.load_file(diskPath(path).c_str())) && doc.document_element();
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
    s.replace(i, from.size(), to);
  return s;
}

}  // namespace

const char* const kLocaleCode =
    "Sub zvSetLocale()\r\n"
    "On Error Resume Next\r\n"
    "SetLocale(1033)\r\n"
    "End Sub\r\n"
    "Call zvSetLocale()\r\n";

const char* const kDefaultCommonCode =
    "Dim TABLE, FIELD, CTRL\r\n"
    "Function LoadCurrent(bInitType)\r\n"
    " Dim tablename, fieldname, index\r\n"
    " If bInitType >= 1 Then\r\n"
    "  index = controls.curIndex\r\n"
    "  Set CTRL = controls(index)\r\n"
    " End If\r\n"
    " If bInitType >= 2 Then\r\n"
    "  tablename = db.Tables.curName\r\n"
    "  Set TABLE = db.Tables(tablename)\r\n"
    "  fieldname = TABLE.Fields.curName\r\n"
    "  Set FIELD = TABLE.Fields(fieldname)\r\n"
    "  LoadCurrent = tablename & \",\" & fieldname\r\n"
    " Else\r\n"
    "  LoadCurrent = \"\"\r\n"
    " End If\r\n"
    "End Function\r\n";

const char* const kDefaultUserCode = "'Please enter your script here\r\n";

// Compiled templates set the indentation of a "~" block in zvIndentWrk and the system functions
// they call read it; as a variable of the System module it is the same for both, whichever
// system code is loaded. Undeclared, each page would set a variable of its own and the
// functions would never see the indentation.
const char* const kIndentDeclaration = "Dim zvIndentWrk\r\n";

const MemberTable& AGScript::members() {
  static const MemberTable t("AGScript", {
      method("Initialize", &AGScript::Initialize),
      method("IsInitialized", &AGScript::IsInitialized),
      method("Reset", &AGScript::Reset),
      method("AddUserCode", &AGScript::AddUserCode),
      method("ModuleExist", &AGScript::ModuleExist),
      method("UserModuleExist", &AGScript::UserModuleExist),
      method("Validate", &AGScript::Validate),
      method("BuildCode", &AGScript::BuildCode),
      method("BuildNewCode", &AGScript::BuildNewCode),
  });
  return t;
}

AGScript::AGScript() : engine_(makeRef<vbs::ScriptControl>()) {
  sysCode_ = setting("SYSCODE");
  sysCodePrefix_ = setting("SYSCODEPREFIX");
  sysCodeSuffix_ = setting("SYSCODESUFFIX");
  userCodePath_ = setting("USERCODE");
  commonCodePath_ = setting("COMMONCODE");
  validateCodePath_ = setting("VALIDATECODE");
}

// The engine discards its modules and objects when it goes, before the objects it was given.
AGScript::~AGScript() = default;

void AGScript::setClassFactory(const ClassFactory* classes) {
  classes_ = classes;
  engine_->setClassFactory(classes);
}

// ---- Initialize

void AGScript::Initialize(const Ref<AutoObject>& proj, const Ref<AutoObject>& db, const Ref<AutoObject>& controls,
                          const Ref<AutoObject>& Lang, const Ref<AutoObject>& filter) {
  initialised_ = true;
  engine_->setLanguage("VBScript");
  forgetCode();
  // Names of user functions from an earlier initialisation would send compiled templates to
  // functions that are no longer loaded.
  scrpt_->clear();
  proj_ = proj;
  db_ = db;
  controls_ = controls;
  if (!classes_) {
    if (auto* project = dynamic_cast<DIZ*>(proj.get()); project && project->hasOperations())
      engine_->setClassFactory(&project->operations().classes());
  }

  const std::pair<const char*, Ref<AutoObject>> objects[] = {
      {"PROJ", proj}, {"DB", db}, {"Controls", controls}, {"LANG", Lang}, {"SCRPT", scrpt_}, {"FILTERS", filter}};
  for (const auto& [name, object] : objects)
    if (object) engine_->AddObject(name, object, false);

  loadSystemCode("VB");
  if (!failed()) loadValidationCode();
  if (!failed()) loadUserCode();
}

void AGScript::Reset() {
  initialised_ = false;
  forgetCode();
  proj_ = db_ = controls_ = nullptr;
}

void AGScript::forgetCode() {
  engine_->Reset();
  system_ = user_ = validate_ = nullptr;
  setSystemNames({});
  userNames_.clear();
  userSet_.clear();
  validationNames_.clear();
}

// ---- loading code

bool AGScript::addCode(vbs::ScriptModule& module, const std::string& code, const std::string& moduleName) {
  try {
    module.AddCode(code);
    return true;
  } catch (const AutoError&) {
    reportSyntaxError(moduleName);
    return false;
  }
}

void AGScript::reportSyntaxError(const std::string& moduleName) {
  const vbs::ScriptErrorInfo& e = engine_->Error();
  std::string msg = moduleName.empty() ? engine().ProductName : "(" + moduleName + ")";
  msg += " : VBScript Syntax Error";
  msg += CRLF;
  msg += e.Description;
  msg += CRLF;
  msg += "In line " + std::to_string(e.Line) + ": ";
  msg += CRLF;
  msg += e.Text;
  fail(std::move(msg));
}

void AGScript::setSystemNames(std::vector<std::string> names) {
  systemNames_ = std::move(names);
  systemSet_ = NameSet(systemNames_.begin(), systemNames_.end());
}

void AGScript::addUserNames(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    userNames_.push_back(n);
    userSet_.insert(n);
    scrpt_->AddUserModule(n);
  }
}

void AGScript::loadSystemCode(const std::string& lang) {
  system_ = engine_->Modules().Add("System");
  commonCode_ = commonCodePath_.empty() ? std::string(kDefaultCommonCode) : readCodeFile(commonCodePath_);
  if (!addCode(*system_, kLocaleCode, "") || !addCode(*system_, kIndentDeclaration, "") ||
      !addCode(*system_, commonCode_, ""))
    return;
  if (sysCode_.empty()) {
    const std::string code = sharedStatus().GetSysCode(Variant(lang));
    if (!addCode(*system_, code, "")) return;
    setSystemNames(system_->Procedures());
    return;
  }
  loadSystemFiles();
}

// Development mode: the system functions are assembled from a list of template-syntax files,
// each wrapped into a function of its own with the prefix and suffix texts around its body.
void AGScript::loadSystemFiles() {
  pugi::xml_document doc;
  if (!loadList(doc, sysCode_)) return fail("Load syscode file " + sysCode_ + " failed!");
  prefixText_ = sysCodePrefix_.empty() ? std::string() : readCodeFile(sysCodePrefix_);
  suffixText_ = sysCodeSuffix_.empty() ? std::string() : readCodeFile(sysCodeSuffix_);
  const std::string base(folderPart(sysCode_));
  const std::vector<pugi::xml_node> files = fileEntries(doc);

  // Only the functions the user may override count as system functions here.
  std::vector<std::string> names;
  for (const pugi::xml_node& f : files) {
    const bool function = boolAttribute(f, "function");
    if (!std::string(f.attribute("value").value()).empty() && function && boolAttribute(f, "override"))
      names.push_back(trimmedAttribute(f, "id"));
  }
  setSystemNames(std::move(names));

  std::string all;
  for (const pugi::xml_node& f : files) {
    const std::string value = f.attribute("value").value();
    if (value.empty()) continue;
    const bool function = boolAttribute(f, "function");
    const std::string id = function ? trimmedAttribute(f, "id") : std::string();
    const std::string parm = function ? trimmedAttribute(f, "parm") : std::string();
    const bool override = boolAttribute(f, "override");
    std::string code = compileSystemFile(readCodeFile(base + value), boolAttribute(f, "multiline"),
                                         boolAttribute(f, "indent"), id);
    if (function) {
      auto fill = [&](const std::string& s) { return replaceAll(replaceAll(s, "<name>", id), "<parm>", parm); };
      std::string head = "Function " + id + "(" + parm + ")" + std::string(CRLF) + fill(prefixText_);
      std::string tail = fill(suffixText_);
      if (override) {
        tail += CRLF;
        tail += "If SCRPT.UserModuleExist(\"USER_" + id + "\") Then " + id + "=USER_" + id + "(" + id + ")";
        tail += CRLF;
      }
      tail += "End Function";
      tail += CRLF;
      code = head + code + tail;
    }
    if (failed()) {
      fail(value + ": " + engine().ProjErr);
      writeDiagnostic(value, code + std::string(CRLF) + engine().ProjErr);
      return;
    }
    all += code;
    try {
      system_->AddCode(code);
    } catch (const AutoError&) {
      writeDiagnostic(value, code);
      writeDiagnostic("syscode.txt", all);
      reportSyntaxError(value);
      return;
    }
  }
  writeDiagnostic("syscode.txt", sysCodePrefix_.empty() || sysCodeSuffix_.empty()
                                     ? std::string("'missing syscodeprefix or syscodesuffix")
                                     : all);
}

// One system code file in template syntax as the body of function fname: content and
// expressions are appended to the function's value, script blocks are copied.
std::string AGScript::compileSystemFile(const std::string& text, bool multiline, bool indent,
                                        const std::string& fname) {
  auto parser = makeRef<AGParser>();
  parser->Parse(text);
  if (failed()) return text;
  const std::string append = fname.empty() ? std::string() : fname + "=" + fname + "&";
  std::string out;
  for (const ParserBlock& b : parser->blocks()) {
    switch (b.Type) {
      case agc_Block_Script:
        out += parser->valueOf(b);
        break;
      case agc_Block_Function:
        out += append + b.Name;
        break;
      case agc_Block_FunctionIndent:
        continue;
      case agc_Block_Language:
        out += append + "LANG.Phrase(" + QuoteLiteral(b.Name, 1) + ")";
        break;
      case agc_Block_LanguageDynamic:
        out += append + "LANG.Phrase(" + b.Name + ")";
        break;
      case agc_Block_Content: {
        std::string t(parser->valueOf(b));
        // A single-line function takes no line breaks from its file, whichever kind it has.
        if (!multiline) std::erase_if(t, [](char c) { return c == '\r' || c == '\n'; });
        if (t.empty()) continue;
        // Each line after a break starts with the indentation of the "~" block that called
        // the function; only the breaks between the lines get it, never text inside them.
        t = TextToLiteral(t, indent ? " & zvIndentWrk" : "");
        out += append + t;
        break;
      }
      default:
        continue;
    }
    out += CRLF;
  }
  return out;
}

void AGScript::loadValidationCode() {
  validate_ = engine_->Modules().Add("Validate");
  if (validateCodePath_.empty()) {
    validationCode_ = sharedStatus().GetSysCode(Variant("VL"));
    if (!addCode(*validate_, validationCode_, "")) return;
    validationNames_ = validate_->Procedures();
    return;
  }
  pugi::xml_document doc;
  if (!loadList(doc, validateCodePath_)) return fail("Load validate file " + validateCodePath_ + " failed!");
  const std::string base(folderPart(validateCodePath_));
  std::string all;
  for (const pugi::xml_node& f : fileEntries(doc)) {
    const std::string value = f.attribute("value").value();
    if (value.empty()) continue;
    const std::string code = readCodeFile(base + value);
    if (failed()) return fail(value + ": " + engine().ProjErr);
    all += CRLF;
    all += code;
    if (!addCode(*validate_, code, value)) return;
  }
  validationCode_ = all;
  writeDiagnostic("validatecode.txt", all);
  validationNames_ = validate_->Procedures();
}

void AGScript::loadUserCode() {
  userCode_ = userCodePath_.empty() ? std::string(kDefaultUserCode) : readCodeFile(userCodePath_);
  user_ = engine_->Modules().Add("$User");
  if (!addCode(*user_, userCode_, userCodePath_)) return;
  if (!addCode(*system_, userCode_, userCodePath_)) return;
  userNames_.clear();
  userSet_.clear();
  addUserNames(user_->Procedures());
}

void AGScript::AddUserCode(const std::string& sFile) {
  const std::string code = readCodeFile(sFile);
  if (!user_) user_ = engine_->Modules().Add("$User");
  if (!system_) system_ = engine_->Modules().Add("System");
  if (!addCode(*user_, code, sFile)) return;
  if (!addCode(*system_, code, sFile)) return;
  addUserNames(user_->Procedures());
}

// ---- running

bool AGScript::Validate() {
  if (failed()) return false;
  if (!validate_) return true;
  const std::string& product = engine().ProductName;
  for (const std::string& name : validationNames_) {
    bool ok = false;
    try {
      ok = toBool(validate_->Run(name));
    } catch (const AutoError& e) {
      if (!failed()) {
        fail(product + ": Validation VBScript Runtime error " + std::string(CRLF) + e.description() +
             std::string(CRLF) + engine_->Error().Text + std::string(CRLF));
      }
      return false;
    }
    if (!ok) {
      // A validation function that explains itself leaves its own message in ProjErr.
      if (!failed()) {
        fail(product + ": Validation VBScript Runtime error in module \"" + name + "\"" + std::string(CRLF) +
             engine_->Error().Description + std::string(CRLF) + engine_->Error().Text + std::string(CRLF));
      }
      return false;
    }
  }
  return true;
}

int16_t AGScript::currentLevel() const {
  auto* controls = dynamic_cast<DIZControls*>(controls_.get());
  if (!controls || controls->curIndex() < 1 || controls->curIndex() > controls->Count()) return 0;
  auto* db = dynamic_cast<DIZDatabase*>(db_.get());
  if (!db) return 1;
  Ref<DIZTables> tables = db->tables();
  return tables->find(tables->curName()) ? 2 : 1;
}

Variant AGScript::BuildCode(const std::string& module, const Variant& str) {
  evaluation_ = str;
  if (failed() || !ModuleExist(module) || !system_) return evaluation_;
  std::string cur;
  try {
    // LoadCurrent takes the level of what to load; called without it, as it once was, it fails
    // on every call. The level is what the collections have selected, so a condition tested
    // outside the table loop does not stop on a table that is not there.
    cur = toString(system_->Run("LoadCurrent", {Variant(currentLevel())}));
    evaluation_ = system_->Run(module);
  } catch (const AutoError& e) {
    runtimeErrorBoxes();
    const vbs::ScriptErrorInfo& info = engine_->Error();
    std::string msg = engine().ProductName + ": VBScript Runtime error in module \"" + module + "\"" +
                      std::string(CRLF) + e.description() + std::string(CRLF) + info.Text + std::string(CRLF);
    const std::vector<std::string> parts = text::split(cur, ",");
    if (parts.size() >= 2)
      msg += "Please check setting for Table \"" + parts[0] + "\" Field \"" + parts[1] + "\"";
    fail(std::move(msg));
  }
  return evaluation_;
}

void AGScript::runtimeErrorBoxes() {
  const vbs::ScriptErrorInfo& e = engine_->Error();
  std::shared_ptr<Dialogs> dialogs = currentDialogs();
  dialogs->messageBox(e.Description + "In line " + std::to_string(e.Line) + ": \r" + e.Text, kCritical,
                      "RUNTIME ERROR");
  dialogs->messageBox(e.Description + "\r" + e.Text, 0, "RUNTIME ERROR");
}

std::string AGScript::BuildNewCode(const std::string& str, int16_t bInitType, int32_t lTimeout) {
  // A time-out of 0 (the registry value missing) would stop every script at its first steps.
  engine_->setTimeout(lTimeout > 0 ? lTimeout : vbs::ScriptControl::kDefaultTimeout);
  if (!system_) system_ = engine_->Modules().Add("System");
  try {
    system_->AddCode(str);
  } catch (const AutoError&) {
    const vbs::ScriptErrorInfo& e = engine_->Error();
    fail(engine().ProductName + ": VBScript Syntax Error" + std::string(CRLF) + e.Description + std::string(CRLF) +
         "In line " + std::to_string(e.Line) + ": " + std::string(CRLF) + e.Text);
    return std::string();
  }
  try {
    system_->Run("LoadCurrent", {Variant(bInitType)});
    return toString(system_->Run("zvScriptEngine"));
  } catch (const AutoError& e) {
    fail("VBScript Runtime error " + std::string(CRLF) + e.description() + std::string(CRLF) +
         engine_->Error().Text + std::string(CRLF));
    return std::string();
  }
}

// ---- diagnostics

std::string AGScript::destinationFolder() const {
  if (auto* project = dynamic_cast<DIZ*>(proj_.get())) return project->Destination();
  return engine().destination;
}

void AGScript::writeDiagnostic(const std::string& name, const std::string& text) const {
  // Without a destination folder there is no place of the user's choosing for these copies;
  // they would land in whatever folder the process happens to run in.
  const std::string folder(text::trimSpaces(destinationFolder()));
  if (folder.empty()) return;
  writeCodeFile(joinPath(folder, name), text);
}

// ---- the engine-wide host

Ref<AGScript> sharedScriptHost() { return refCast<AGScript>(engine().scriptHost); }
void setSharedScriptHost(Ref<AGScript> host) { engine().scriptHost = std::move(host); }

}  // namespace vareru
