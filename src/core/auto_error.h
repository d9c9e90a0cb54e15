#pragma once
// Automation errors: what a member raises and what a script sees as Err.Number,
// Err.Description and Err.Source.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/error_numbers.h"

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


// The standard text of an error number of the table in error_numbers.h ("Type mismatch");
// empty when it has none.
std::string standardErrorText(int32_t number);

}  // namespace vareru
