#include "generate/template_compiler.h"

#include <algorithm>
#include <system_error>

#include "core/engine_state.h"
#include "generate/conditions.h"
#include "generate/generation_context.h"
#include "generate/work_folders.h"
#include "host/ag_script.h"
#include "host/script_literals.h"
#include "support/atomic_file.h"
#include "support/common_utils.h"
#include "support/diz_status.h"
#include "template/ag_parser.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"
#include "template/template_session.h"

namespace vareru {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view kOutVar = "zvOut";
constexpr std::string_view kArrayVar = "zvAr";
constexpr std::string_view kIndentVar = "zvIndentWrk";

bool failed() { return !engine().ProjErr.empty(); }

[[noreturn]] void abortRun(std::string message) {
  engine().ProjErr = std::move(message);
  RaiseProjErr();
}

}  // namespace

// ---- the compile state

void TemplateCompiler::CompileTemplate(std::string_view text) {
  auto parser = makeRef<AGParser>();
  parser->Parse(std::string(text));
  if (failed()) return;
  // The literal text lands in the array code nearly byte for byte; room for it up front keeps
  // a large template from being copied again and again as the script grows.
  arrayCode_.reserve(arrayCode_.size() + text.size() + text.size() / 4);
  body_.reserve(body_.size() + text.size() / 4);
  Ref<DIZLanguage> language = engineLanguage();
  for (const ParserBlock& b : parser->blocks()) {
    switch (b.Type) {
      case agc_Block_Content: {
        const std::string_view value = parser->valueOf(b);
        if (value.empty()) break;
        const std::string element = std::string(kArrayVar) + "(" + std::to_string(++pieces_) + ")";
        arrayCode_ += element;
        arrayCode_ += " = ";
        appendTextLiteral(arrayCode_, value);
        arrayCode_ += CRLF;
        pending_ += " & ";
        pending_ += element;
        break;
      }
      case agc_Block_Script:
        Flush();
        body_ += parser->valueOf(b);
        body_ += CRLF;
        break;
      case agc_Block_Function:
        addExpression(b.Name);
        break;
      case agc_Block_FunctionIndent:
        Flush();
        body_ += std::string(kIndentVar) + " = \"" + b.Indent + "\"";
        body_ += CRLF;
        addExpression(b.Name);
        break;
      case agc_Block_Language:
        // Resolved now: the phrase is part of the compiled script. A phrase with a line break
        // is joined from its lines, since a break inside a script string breaks the script.
        pending_ += " & " + ScriptString(language->Phrase(b.Name));
        break;
      case agc_Block_LanguageDynamic:
        pending_ += " & LANG.Phrase(" + b.Name + ")";
        break;
      default:
        break;
    }
  }
}

// An expression block's value, or the user's function of the same name applied to it: a user
// function USER_<name> (dots as underscores) post-processes an expression that is not itself a
// system function.
void TemplateCompiler::addExpression(const std::string& name) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '.', '_');
  Ref<AGScript> host = sharedScriptHost();
  if (host && !host->ModuleExist(n) && host->UserModuleExist("USER_" + n))
    pending_ += " & USER_" + n + "(" + name + ")";
  else
    pending_ += " & " + name;
}

void TemplateCompiler::Flush() {
  if (pending_.empty()) return;
  body_ += std::string(kOutVar) + " = " + std::string(kOutVar);
  body_ += pending_;
  body_ += CRLF;
  pending_.clear();
}

std::string TemplateCompiler::Script(std::string_view errorLine) const {
  std::string s;
  s.reserve(arrayCode_.size() + body_.size() + 128);
  s += "Function zvScriptEngine()";
  s += CRLF;
  s += errorLine;
  s += CRLF;
  s += "Dim " + std::string(kArrayVar) + "(" + std::to_string(pieces_) + ")";
  s += CRLF;
  s += "Dim " + std::string(kOutVar);
  s += CRLF;
  s += arrayCode_;
  s += body_;
  s += "zvScriptEngine = " + std::string(kOutVar);
  s += CRLF;
  s += "End Function";
  s += CRLF;
  return s;
}

// ---- template files

std::string MergeInputFiles(std::string_view list, std::string_view ext) {
  const std::string folder = ext.empty() ? ScriptFolder() : joinPath(ExtensionsWorkFolder(), ext);
  if (list.find(',') == std::string_view::npos) return joinPath(folder, list);
  const std::string merged = joinPath(TempFolder(), "~tmp.temp");
  std::string text;
  for (const std::string& name : text::split(list, ",")) {
    const std::string p = ExistingSourcePath(folder, name);
    if (p.empty()) continue;
    if (std::optional<std::string> part = readTextFile(p)) text += *part;
  }
  try {
    writeFileAtomically(diskPath(merged), text);
  } catch (const std::exception&) {
    // No merged file: the caller reports the list as not merged.
  }
  return merged;
}

namespace {

// The text of a control's or session's template file list; ends the run when it is missing.
std::string templateText(const std::string& list, const std::string& ext, std::string& path) {
  path = MergeInputFiles(list, ext);
  std::optional<std::string> text = readTextFile(path);
  if (!text) abortRun("Error in merging " + list + ". Generation aborted.");
  return std::move(*text);
}

// A template that does not compile: the failing text and the message go beside the script
// file for the template's author, and the run ends with the template named in the message.
[[noreturn]] void templateFailed(const std::string& scriptPath, const std::string& text, const std::string& tpl) {
  try {
    writeFileAtomically(diskPath(scriptPath + ".err"), text + std::string(CRLF) + engine().ProjErr);
  } catch (const std::exception&) {
    // The message in ProjErr says what failed; the copy is only an aid.
  }
  abortRun(tpl + ": " + engine().ProjErr);
}

// Session id of a template file with its includes expanded. A session, session end or include
// that is not there ends the run: left out silently, it would leave a page without its part
// and nothing to say why.
std::string sessionText(const std::string& source, const std::string& id, const std::string& path) {
  SessionMisses misses;
  std::string piece = TemplateSession(source, id, ScriptFolder(), &misses);
  if (!misses.any() || failed()) return piece;
  if (misses.session) abortRun("Missing session \"" + id + "\" in \"" + path + "\". Generation aborted.");
  if (misses.end)
    abortRun("Missing end of session \"" + id + "\" (<!--##/session##-->) in \"" + path + "\". Generation aborted.");
  abortRun("Missing include \"" + misses.includes.front() + "\" of session \"" + id + "\" in \"" + path +
           "\" (template folder \"" + ScriptFolder() + "\"). Generation aborted.");
}

}  // namespace

void CompileControl(GenerationContext& context, DIZControl& control, const std::string& scriptPath) {
  // The script of an earlier compile goes first: should this compile fail, nothing is left
  // that the next run could take for the compiled template.
  std::error_code ec;
  std::filesystem::remove(diskPath(scriptPath), ec);
  std::string tpl;
  const std::string text = templateText(control.CtrlIFiles(), control.CtrlExt(), tpl);
  TemplateCompiler compiler;
  // Session conditions that test the control ("ctrl/...") see this control as current.
  context.selectControl(control);
  Ref<DIZSessions> sessions = control.Sessions();
  if (sessions->Count() > 0) {
    for (int16_t i = 1; i <= sessions->Count(); ++i) {
      Ref<DIZSession> s = toObject<DIZSession>(sessions->Item(i));
      if (!s || !EvaluateCondition(context, s->SessCond())) continue;
      std::string piece;
      if (s->SessType() == "key") {
        std::string sessionPath = tpl;
        const std::string source =
            s->SessIFile().empty() ? text : templateText(s->SessIFile(), s->SessExt(), sessionPath);
        piece = sessionText(source, s->SessValue(), sessionPath);
      } else if (s->SessType() == "include") {
        piece = "<!--##=Include_File(\"" + s->SessValue() + "\",\"" + s->SessParm() + "\")##-->";
        piece += CRLF;
      }
      compiler.CompileTemplate(piece);
      if (failed()) templateFailed(scriptPath, piece, tpl);
      ++context.sessionsDone;
      sharedStatus().SetStatus(Variant(Percent(context.sessionsDone, context.sessionsToCompile)));
    }
  } else {
    compiler.CompileTemplate(text);
    if (failed()) templateFailed(scriptPath, text, tpl);
  }
  compiler.Flush();
  try {
    writeFileAtomically(diskPath(scriptPath), compiler.Script(kControlErrorLine));
  } catch (const std::exception& e) {
    abortRun("Error in writing script file " + scriptPath + " (" + e.what() + "). Generation aborted.");
  }
}

// ---- stand-alone expansion

std::string ExpandTemplateText(GenerationContext& context, std::string_view text) {
  // A host made here lives for this expansion only; the run's own host is left as it is.
  struct OwnHost {
    bool created = false;
    ~OwnHost() {
      if (!created) return;
      if (Ref<AGScript> h = sharedScriptHost()) h->Reset();
      setSharedScriptHost(nullptr);
    }
  } own;
  if (!sharedScriptHost()) {
    EngineState& e = engine();
    e.ScriptTimeout = toLong(ConvertToType(ReadRegistryValue("HKCU", e.regKeys.general, "ScriptEngineTimeout"), "Long"));
    Ref<DIZFilter> filters = engineFilters();
    filters->Load();
    auto host = makeRef<AGScript>();
    DIZ& project = context.project();
    if (project.hasOperations()) host->setClassFactory(&project.operations().classes());
    setSharedScriptHost(host);
    own.created = true;
    Ref<DIZDatabase> db(project.currentDatabase());
    host->Initialize(Ref<AutoObject>(&project), db, context.controls, engineLanguage(), filters);
  }
  TemplateCompiler compiler;
  compiler.CompileTemplate(text);
  if (failed()) return std::string(text);
  compiler.Flush();
  return sharedScriptHost()->BuildNewCode(compiler.Script(kExpansionErrorLine), 0, engine().ScriptTimeout);
}

}  // namespace vareru
