#pragma once
// WScript.Arguments.Named and WScript.Arguments.Unnamed: the script's arguments split the way
// the script host splits them (Unnamed is an Arguments object of its own). "/name:value" and "/name" are named (the name without the
// slash, letter case ignored; "/name" has the empty value); every other argument is unnamed.
#include <string>
#include <utility>
#include <vector>

#include "core/member_table.h"

namespace vareru::vbs {

class HostNamedArguments : public AutoClass<HostNamedArguments> {
 public:
  static const MemberTable& members();
  explicit HostNamedArguments(std::vector<std::pair<std::string, std::string>> items) : items_(std::move(items)) {}
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The value of a named argument; Empty when there is none of that name.
  Variant Item(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // For Each yields the names.
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// The named arguments among the script's arguments, and the others.
Ref<HostNamedArguments> namedArguments(const std::vector<std::string>& args);
std::vector<std::string> unnamedArguments(const std::vector<std::string>& args);

}  // namespace vareru::vbs
