#pragma once
// The Err object: the last run-time error a script caught with On Error Resume Next, and the
// way a script raises its own errors.
#include <string>

#include "core/member_table.h"

namespace vareru::vbs {

// The source the runtime's own errors carry.
inline constexpr const char* kRuntimeErrorSource = "VBScript runtime error";

class ErrObject : public AutoClass<ErrObject> {
 public:
  static const MemberTable& members();

  int32_t Number() const { return number_; }
  void setNumber(int32_t n) { number_ = n; }
  std::string Description() const { return description_; }
  void setDescription(std::string d) { description_ = std::move(d); }
  std::string Source() const { return source_; }
  void setSource(std::string s) { source_ = std::move(s); }
  std::string HelpFile() const { return helpFile_; }
  void setHelpFile(std::string s) { helpFile_ = std::move(s); }
  int32_t HelpContext() const { return helpContext_; }
  void setHelpContext(int32_t c) { helpContext_ = c; }

  void clear();
  // Records a caught error.
  void capture(const AutoError& e);
  // Err.Raise: raises the error (never returns).
  [[noreturn]] void raise(std::span<Variant> args);

 private:
  int32_t number_ = 0;
  std::string description_;
  std::string source_;
  std::string helpFile_;
  int32_t helpContext_ = 0;
};

}  // namespace vareru::vbs
