#pragma once
// DIZStatus: the engine's one link to the progress window (through the thread's ProgressSink),
// to the version number of a file and to the built-in script code. One status object per
// thread serves the whole engine (sharedStatus).
#include <cstdint>
#include <memory>
#include <string>

#include "core/member_table.h"
#include "support/progress_sink.h"

namespace vareru {

class DIZStatus : public AutoClass<DIZStatus> {
 public:
  static const MemberTable& members();

  // The version read by GetVer, most significant part first; 0 until then.
  int16_t mj1() const { return mj1_; }
  int16_t mj2() const { return mj2_; }
  int16_t mn1() const { return mn1_; }
  int16_t mn2() const { return mn2_; }

  // Shows text as the open window's line (adding the length prefix itself).
  void DispStatus(const std::string& text);
  // Open a window of the first, second or third kind; msg is already length-prefixed.
  void ShowStatus(int32_t lhWnd, const std::string& msg);
  void ShowStatus2(int32_t lhWnd, const std::string& msg);
  void ShowStatus3(int32_t lhWnd, const std::string& msg);
  bool StatusIsCancelled();
  void CloseStatus();
  void SetStatus(const Variant& val);
  // Reads the version of file f into mj1 .. mn2: the library's own version for the library
  // file, 0s for any other file (files carry no version here).
  void GetVer(const std::string& f);
  // The built-in script code for a language code: "VB" the system code, "VL" the validation
  // code; empty for any other code.
  std::string GetSysCode(const Variant& Lang);

  int32_t windowHandle() const noexcept { return handle_; }
  // The two-character code GetSysCode looks up: cut to 2 characters or padded with spaces.
  static std::string codeArgument(const std::string& lang);

 private:
  void open(int kind, const std::string& msg);
  ProgressSink& sink();

  int32_t handle_ = 0;
  std::shared_ptr<ProgressSink> windowSink_;  // the sink that opened the window
  int16_t mj1_ = 0, mj2_ = 0, mn1_ = 0, mn2_ = 0;
};

// The built-in script code of a two-character language code; empty when there is none.
std::string builtInCode(std::string_view code);

// The calling thread's shared status object (engine().status), created on first use.
DIZStatus& sharedStatus();

}  // namespace vareru
