#pragma once
// The Err object: the last run-time error a script caught with On Error Resume Next, and the
// way a script raises its own errors.
#include <string>

#include "core/member_table.h"

namespace vareru::vbs {

struct Fault;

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
  // Records an error the script trapped. Errors of the engine carry no help file, so the help
  // of an earlier Err.Raise does not stay with them.
  void capture(const Fault& f);
  // Err.Raise: fills `out` with the error to raise. What the arguments leave out keeps what
  // Err holds now (a source and description that were not cleared); error numbers of other
  // facilities become the runtime's own (&H800A000B is 11, E_OUTOFMEMORY is 7), and a
  // positive number past 65535 is refused with 5.
  void raised(std::span<Variant> args, Fault& out) const;

 private:
  int32_t number_ = 0;
  std::string description_;
  std::string source_;
  std::string helpFile_;
  int32_t helpContext_ = 0;
};

}  // namespace vareru::vbs
