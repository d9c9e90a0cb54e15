#pragma once
// Automation errors: what a member raises and what a script sees as Err.Number,
// Err.Description and Err.Source.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vareru {

class AutoError : public std::exception {
 public:
  AutoError(int32_t number, std::string description, std::string source = "")
      : number_(number), description_(std::move(description)), source_(std::move(source)) {}
  // An error with one of the script runtime's standard numbers and its standard text.
  explicit AutoError(int32_t number);

  int32_t number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }
  const std::string& source() const noexcept { return source_; }
  void setSource(std::string s) { source_ = std::move(s); }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
};

// Standard error numbers of the automation layer and the script runtime.
namespace err {
constexpr int32_t InvalidProcedureCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t ArrayFixedOrLocked = 10;
constexpr int32_t DivisionByZero = 11;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t OutOfStringSpace = 14;
constexpr int32_t OutOfStackSpace = 28;
constexpr int32_t BadFileNameOrNumber = 52;
constexpr int32_t FileNotFound = 53;
constexpr int32_t BadFileMode = 54;
constexpr int32_t FileAlreadyExists = 58;
constexpr int32_t DiskFull = 61;
constexpr int32_t InputPastEndOfFile = 62;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t PathNotFound = 76;
constexpr int32_t ObjectVariableNotSet = 91;
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t CannotCreateObject = 429;
constexpr int32_t ObjectDoesntSupportAutomation = 430;
constexpr int32_t ObjectRequired = 424;
constexpr int32_t NotSupported = 438;  // Object doesn't support this property or method
constexpr int32_t ObjectDoesntSupportAction = 445;
constexpr int32_t WrongArgCount = 450;
constexpr int32_t KeyAlreadyExists = 457;
constexpr int32_t VariableUndefined = 500;
constexpr int32_t ElementNotFound = 32811;
}  // namespace err

// The standard text of a runtime error number ("Type mismatch"); empty when unknown.
std::string standardErrorText(int32_t number);

}  // namespace vareru
