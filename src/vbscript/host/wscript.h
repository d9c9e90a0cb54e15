#pragma once
// The objects of the command-line automation host (`vareru run`): WScript with Echo, Quit,
// Arguments (with Named and Unnamed), ScriptName, ScriptFullName, StdIn, StdOut, StdErr,
// Interactive, Sleep and CreateObject.
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/member_table.h"
#include "support/dialogs.h"
#include "vbscript/lib/text_stream.h"
#include "vbscript/host/wscript_arguments.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::vbs {

// Thrown by WScript.Quit; it passes through the script's error handling to the host.
struct QuitRequest {
  int code = 0;
};

// A text stream of the host (StdOut, StdErr).
class HostTextStream : public AutoClass<HostTextStream> {
 public:
  static const MemberTable& members();
  explicit HostTextStream(std::ostream& out) : out_(&out) {}
  void Write(std::string_view s);
  void WriteLine(std::string_view s);
  void WriteBlankLines(int32_t n);

 private:
  std::ostream* out_;
};

// The script's command-line arguments.
class HostArguments : public AutoClass<HostArguments> {
 public:
  static const MemberTable& members();
  explicit HostArguments(std::vector<std::string> args) : args_(std::move(args)) {}
  int32_t Count() const { return static_cast<int32_t>(args_.size()); }
  std::string Item(int32_t i) const;
  Ref<AutoEnumerator> newEnum() override;
  Ref<HostNamedArguments> Named() const;
  Ref<HostArguments> Unnamed() const;

 private:
  std::vector<std::string> args_;
};

class WScriptObject : public AutoClass<WScriptObject> {
 public:
  static const MemberTable& members();
  // `in` is the script's standard input (std::cin when null).
  WScriptObject(std::string scriptPath, std::vector<std::string> args, std::ostream& out, std::ostream& err,
                std::istream* in = nullptr);

  std::string ScriptName() const;
  std::string ScriptFullName() const;
  Ref<HostArguments> Arguments() const { return arguments_; }
  Ref<HostTextStream> StdOut() const { return stdOut_; }
  Ref<HostTextStream> StdErr() const { return stdErr_; }
  Ref<TextStream> StdIn() const { return stdIn_; }
  // Whether the script may ask the user (MsgBox, InputBox): at first, whether standard input
  // and output are a terminal. Set to False, questions take their default answers.
  bool Interactive() const { return interactive_; }
  void setInteractive(bool interactive);
  void Echo(std::span<Variant> args);
  [[noreturn]] void Quit(int32_t code);
  Variant CreateObject(std::string_view progId);
  // The classes WScript.CreateObject makes besides the runtime library's own.
  void setClassFactory(const ClassFactory* classes) { classes_ = classes; }
  void Sleep(int32_t ms);

 private:
  std::string path_;
  Ref<HostArguments> arguments_;
  Ref<HostTextStream> stdOut_;
  Ref<HostTextStream> stdErr_;
  Ref<TextStream> stdIn_;
  std::ostream* out_;
  std::istream* in_;
  bool interactive_;
  std::unique_ptr<DialogsScope> dialogs_;
  const ClassFactory* classes_ = nullptr;
};

}  // namespace vareru::vbs
