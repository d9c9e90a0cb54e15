/*
 * Implements the host objects a script reaches through WScript. Member tables map the names a
 * script uses to C++ methods and properties, and each object forwards to the streams or arguments
 * it was built with. WScriptObject creates its Arguments, StdOut, StdErr and StdIn objects once,
 * in its constructor, so every read of those properties returns the same object. Echo writes to
 * the same output stream as StdOut. Quit ends the script by throwing QuitRequest rather than by
 * returning, and setting Interactive replaces the dialog scope that answers the script's
 * questions.
 */
#include "vbscript/host/wscript.h"

#include <filesystem>
#include <iostream>
#include <thread>

#include "vbscript/lib/runtime_objects.h"

namespace vareru::vbs {

const MemberTable& HostTextStream::members() {
  static const MemberTable t("TextStream", {
      method("Write", &HostTextStream::Write),
      method("WriteLine", &HostTextStream::WriteLine, {Variant("")}),
      method("WriteBlankLines", &HostTextStream::WriteBlankLines),
  });
  return t;
}

// Every write flushes, so the text reaches the stream at once, even without a line break.
void HostTextStream::Write(std::string_view s) { *out_ << s << std::flush; }
void HostTextStream::WriteLine(std::string_view s) { *out_ << s << '\n' << std::flush; }
// A count of zero or less writes no line breaks, but the stream is still flushed.
void HostTextStream::WriteBlankLines(int32_t n) {
  for (int32_t i = 0; i < n; ++i) *out_ << '\n';
  *out_ << std::flush;
}

const MemberTable& HostArguments::members() {
  static const MemberTable t("Arguments", {
      prop("Item", &HostArguments::Item).asDefault(),
      prop("Count", &HostArguments::Count),
      prop("Length", &HostArguments::Count),
      prop("Named", &HostArguments::Named),
      prop("Unnamed", &HostArguments::Unnamed),
  });
  return t;
}

std::string HostArguments::Item(int32_t i) const {
  // Indexes are zero-based. A negative index, or one at or past Count, raises Subscript out of
  // range; the sign test runs before the cast, so a negative value is never wrapped into a large
  // size_t.
  if (i < 0 || static_cast<size_t>(i) >= args_.size()) throw AutoError(err::SubscriptOutOfRange);
  return args_[static_cast<size_t>(i)];
}

// Named and Unnamed rebuild their objects from the full list on every call.
Ref<HostNamedArguments> HostArguments::Named() const { return namedArguments(args_); }

Ref<HostArguments> HostArguments::Unnamed() const { return makeRef<HostArguments>(unnamedArguments(args_)); }

Ref<AutoEnumerator> HostArguments::newEnum() {
  // For Each yields every argument as text, named ones included, copied when the loop starts.
  std::vector<Variant> items(args_.begin(), args_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

const MemberTable& WScriptObject::members() {
  static const MemberTable t("Object", {
      raw("Echo", [](AutoObject& o, std::span<Variant> a) {
        static_cast<WScriptObject&>(o).Echo(a);
        return Variant();
      }),
      raw("Quit", [](AutoObject& o, std::span<Variant> a) -> Variant {
        // With no argument, or an omitted one, the exit code is 0; otherwise the first argument is
        // converted with toLong. The lambda never returns, because Quit always throws.
        static_cast<WScriptObject&>(o).Quit(a.empty() || a[0].isMissing() ? 0 : toLong(a[0]));
      }),
      prop("Arguments", &WScriptObject::Arguments),
      prop("ScriptName", &WScriptObject::ScriptName),
      prop("ScriptFullName", &WScriptObject::ScriptFullName),
      prop("StdOut", &WScriptObject::StdOut),
      prop("StdErr", &WScriptObject::StdErr),
      prop("StdIn", &WScriptObject::StdIn),
      prop("Interactive", &WScriptObject::Interactive, &WScriptObject::setInteractive),
      method("CreateObject", &WScriptObject::CreateObject),
      method("Sleep", &WScriptObject::Sleep),
      raw("Name", [](AutoObject&, std::span<Variant>) { return Variant("Vareru Script Host"); }),
  });
  return t;
}

WScriptObject::WScriptObject(std::string scriptPath, std::vector<std::string> args, std::ostream& out,
                             std::ostream& err, std::istream* in)
    : path_(std::move(scriptPath)),
      arguments_(makeRef<HostArguments>(std::move(args))),
      stdOut_(makeRef<HostTextStream>(out)),
      stdErr_(makeRef<HostTextStream>(err)),
      stdIn_(makeRef<TextStream>(in ? *in : std::cin)),
      out_(&out),
      in_(in ? in : &std::cin),
      interactive_(standardStreamsInteractive()) {}

// Questions go through dialogs on the host's own streams, asking only while interactive.
void WScriptObject::setInteractive(bool interactive) {
  interactive_ = interactive;
  // The old scope is destroyed before the new one is built, so the two never exist at once.
  dialogs_.reset();
  dialogs_ = std::make_unique<DialogsScope>(std::make_shared<ConsoleDialogs>(*in_, *out_, interactive));
}

// Only the last path component is kept: "tools/run.vbs" gives "run.vbs".
std::string WScriptObject::ScriptName() const { return std::filesystem::path(path_).filename().string(); }

std::string WScriptObject::ScriptFullName() const {
  std::error_code ec;
  // The error-code overload keeps a failure from throwing; the path is then returned as given. On
  // success "./a/../b.vbs", run from "/work", gives "/work/b.vbs".
  auto full = std::filesystem::absolute(path_, ec);
  return ec ? path_ : full.lexically_normal().string();
}

void WScriptObject::Echo(std::span<Variant> args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    // The separator is added before the missing test, so Echo 1, , 2 prints "1  2" with two
    // spaces.
    if (i) line += ' ';
    const Variant& v = args[i];
    if (v.isMissing()) continue;
    // The host writes values the way the automation conversion to text does, which writes
    // Booleans as numbers (-1, 0), unlike the language's own CStr.
    if (v.isNull()) line += "Null";
    else if (v.type() == VT::Boolean) line += v.boolValue() ? "-1" : "0";
    else line += toString(v);
  }
  *out_ << line << '\n' << std::flush;
}

void WScriptObject::Quit(int32_t code) { throw QuitRequest{code}; }

// The ProgID goes to createScriptObject with the factory from setClassFactory, which is null until
// that is called.
Variant WScriptObject::CreateObject(std::string_view progId) { return Variant(createScriptObject(progId, classes_)); }

void WScriptObject::Sleep(int32_t ms) {
  // Zero or negative waits return at once.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vareru::vbs
