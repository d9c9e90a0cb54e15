/*
 * Implements the status object that scripts reach through its member table. The ShowStatus calls
 * open a progress window on the thread's current ProgressSink and keep both that sink and the
 * handle, so DispStatus, SetStatus, StatusIsCancelled and CloseStatus keep going to the same sink
 * even if the current sink changes. GetVer fills the four version fields only for the library's
 * own file. GetSysCode joins embedded script resources chosen by a two-character code.
 * sharedStatus keeps one instance in the engine state and replaces any other object found there.
 */
#include "support/diz_status.h"

#include <filesystem>
#include <vector>

#include "core/engine_state.h"
#include "core/text.h"
#include "generated/build_info.h"
#include "support/paths.h"
#include "support/resources.h"

namespace vareru {

const MemberTable& DIZStatus::members() {
  // Built once on first call; scripts reach the members by these names.
  static const MemberTable t("DIZStatus", {
      prop("mj1", &DIZStatus::mj1),
      prop("mj2", &DIZStatus::mj2),
      prop("mn1", &DIZStatus::mn1),
      prop("mn2", &DIZStatus::mn2),
      method("DispStatus", &DIZStatus::DispStatus),
      method("ShowStatus", &DIZStatus::ShowStatus),
      method("ShowStatus2", &DIZStatus::ShowStatus2),
      method("ShowStatus3", &DIZStatus::ShowStatus3),
      method("StatusIsCancelled", &DIZStatus::StatusIsCancelled),
      method("CloseStatus", &DIZStatus::CloseStatus),
      method("SetStatus", &DIZStatus::SetStatus),
      method("GetVer", &DIZStatus::GetVer),
      method("GetSysCode", &DIZStatus::GetSysCode),
  });
  return t;
}

// The sink that opened the window while one is open, otherwise the thread's current sink.
ProgressSink& DIZStatus::sink() { return windowSink_ ? *windowSink_ : *currentProgressSink(); }

void DIZStatus::open(int kind, const std::string& msg) {
  // A window still open from an earlier step is closed first rather than left behind.
  CloseStatus();
  windowSink_ = currentProgressSink();
  handle_ = windowSink_->open(kind, msg);
  // A handle of 0 or below means no window opened, so the sink is dropped and later calls use the
  // current sink.
  if (handle_ <= 0) windowSink_.reset();
}

void DIZStatus::ShowStatus(int32_t, const std::string& msg) { open(ProgressSink::kLoading, msg); }
void DIZStatus::ShowStatus2(int32_t, const std::string& msg) { open(ProgressSink::kWaiting, msg); }
void DIZStatus::ShowStatus3(int32_t, const std::string& msg) { open(ProgressSink::kGenerating, msg); }

void DIZStatus::DispStatus(const std::string& text) {
  if (handle_ > 0) sink().setInfo(handle_, lengthPrefixed(text));
  // Pending events are processed even when no window is open.
  sink().processPending();
}

void DIZStatus::SetStatus(const Variant& val) {
  if (handle_ > 0) sink().setProgress(handle_, toInteger(val));
  sink().processPending();
}

// With no window open, handle 0 is passed and the sink alone decides the answer.
bool DIZStatus::StatusIsCancelled() { return sink().isCancelled(handle_); }

void DIZStatus::CloseStatus() {
  // Without an open window nothing happens, so a second CloseStatus, or the one in open, does
  // nothing.
  if (handle_ < 1) return;
  sink().close(handle_);
  handle_ = 0;
  windowSink_.reset();
}

namespace {

bool isLibraryFile(const std::string& f) {
  if (f.empty()) return false;
  if (f == paths::libraryFile()) return true;
  // The library by its own name, wherever it lies: vareru.dll, libvareru.so, libvareru.a.
  std::string name = f.substr(f.find_last_of("/\\") + 1);
  // The stem ends at the first dot, so "libvareru.so.1" gives "libvareru".
  std::string stem = text::lower(name.substr(0, name.find('.')));
  return stem == "vareru" || stem == "libvareru";
}

}  // namespace

void DIZStatus::GetVer(const std::string& f) {
  if (isLibraryFile(f)) {
    mj1_ = VARERU_VERSION_MAJOR;
    mj2_ = VARERU_VERSION_MINOR;
    mn1_ = VARERU_VERSION_PATCH;
    mn2_ = VARERU_VERSION_TWEAK;
  } else {
    mj1_ = mj2_ = mn1_ = mn2_ = 0;
  }
}

std::string DIZStatus::codeArgument(const std::string& lang) {
  // Example: "VBScript" gives "VB", and "V" is padded to "V ", which matches no code, so
  // GetSysCode returns empty.
  std::string code = text::substr(lang, 0, 2);
  while (text::length(code) < 2) code.push_back(' ');
  return code;
}

std::string builtInCode(std::string_view code) {
  // The system code is the general functions followed by the page helpers of the default
  // template package, which build on them.
  std::vector<const char*> names;
  if (code == "VB") names = {"script/system.vbs", "script/pages.vbs"};
  else if (code == "VL") names = {"script/validate.vbs"};
  std::string out;
  for (const char* name : names) {
    // A missing resource adds nothing.
    std::string_view text = resources::find(name).value_or(std::string_view());
    // Text after the first NUL is dropped.
    text = text.substr(0, text.find('\0'));
    out.append(text);
    // A line ending is added so the next script starts on its own line.
    if (!text.empty() && text.back() != '\n') out += "\r\n";
  }
  return out;
}

std::string DIZStatus::GetSysCode(const Variant& Lang) { return builtInCode(codeArgument(toString(Lang))); }

DIZStatus& sharedStatus() {
  Ref<AutoObject>& slot = engine().status;
  // An empty slot, or one holding another type, gets a fresh DIZStatus.
  if (!dynamic_cast<DIZStatus*>(slot.get())) slot = makeRef<DIZStatus>();
  return static_cast<DIZStatus&>(*slot);
}

}  // namespace vareru
