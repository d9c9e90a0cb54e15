#pragma once
// The template compiler: a parsed template becomes one VBScript function, zvScriptEngine,
// whose value is the page text. Literal pieces go into an array filled once at the start of
// the function, the output is accumulated in one variable, and script blocks run at their
// places:
//
//   Function zvScriptEngine()
//   On Error Resume Next              (controls; a comment for a stand-alone expansion)
//   Dim zvAr(2)
//   Dim zvOut
//   zvAr(1) = "<h1>"
//   zvAr(2) = "</h1>"&vbCrLf
//   zvOut = zvOut & zvAr(1) & TABLE.TblCaption & zvAr(2)
//   zvScriptEngine = zvOut
//   End Function
//
// Every control of the control file is compiled once per run into its script file
// (TempScriptPath), which the control loop runs once per page through the script host.
#include <cstdint>
#include <string>
#include <string_view>

namespace vareru {

class DIZControl;
class GenerationContext;

// The compile state of one control or expansion, and the compile of template text into it.
class TemplateCompiler {
 public:
  // Appends the blocks of template text. A syntax error of the text leaves its message in
  // ProjErr (an earlier message in ProjErr counts as one) and stops.
  void CompileTemplate(std::string_view text);
  // Writes the pending output expression to the body.
  void Flush();
  // The whole function, with errorLine as its second line.
  std::string Script(std::string_view errorLine) const;

  int32_t pieceCount() const { return pieces_; }
  const std::string& arrayCode() const { return arrayCode_; }
  const std::string& body() const { return body_; }
  const std::string& pending() const { return pending_; }

 private:
  void addExpression(const std::string& name);

  int32_t pieces_ = 0;
  std::string arrayCode_;
  std::string pending_;
  std::string body_;
};

// The error line of compiled controls (a failing statement is skipped) and of a stand-alone
// expansion (commented out, so that errors stop the script and are reported).
constexpr std::string_view kControlErrorLine = "On Error Resume Next";
constexpr std::string_view kExpansionErrorLine = "'On Error Resume Next";

// Compiles a control into its script file: its template file(s), or those of its sessions whose
// conditions hold, with the control made current. A missing template or a template syntax
// error ends the run (RaiseProjErr) with the template named in ProjErr; the failing text and
// the message are then written beside the script file, in <script path>.err. The script file
// is written whole at the end, and the one of an earlier compile is removed at the start, so a
// failed compile never leaves a script that the next run could take as compiled.
void CompileControl(GenerationContext& context, DIZControl& control, const std::string& scriptPath);

// The template file a control file list names: the file itself for one name, else the files
// that exist, joined into TempFolder/~tmp.temp. Names are relative to ScriptFolder, or to the
// extension's work folder when ext is not empty.
std::string MergeInputFiles(std::string_view list, std::string_view ext);

// Compiles and runs a template text on the spot (style sheets) and returns the text it
// generates; the text unchanged after a template syntax error (message in ProjErr). Without a
// script host of the run it makes one for the expansion and releases it afterwards.
std::string ExpandTemplateText(GenerationContext& context, std::string_view text);

}  // namespace vareru
