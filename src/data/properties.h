#pragma once
// Provider properties: the named values a connection or a field offers through its
// Properties collection ("DBMS Name", "ISAUTOINCREMENT", "Caption", ...). Names are found
// without regard to letter case; a missing name raises "Item cannot be found".
#include <string>
#include <vector>

#include "core/member_table.h"

namespace vareru::data {

class Property : public AutoClass<Property> {
 public:
  static const MemberTable& members();
  Property(std::string name, Variant value) : name_(std::move(name)), value_(std::move(value)) {}
  std::string Name() const { return name_; }
  Variant Value() const { return value_; }
  void setValue(const Variant& v) { value_ = v; }
  int32_t Type() const { return varType(value_); }

 private:
  std::string name_;
  Variant value_;
};

class Properties : public AutoClass<Properties> {
 public:
  static const MemberTable& members();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By position from 0 or by name.
  Ref<Property> Item(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override;

  // Adds or replaces a property (C++ side).
  void put(const std::string& name, Variant value);
  // The property of this name, or null.
  Property* find(std::string_view name) const;
  // The error an unknown name raises (DAO collections use their own number and text).
  void setNotFoundError(int32_t number, std::string text, std::string source) {
    notFound_ = {number, std::move(text), std::move(source)};
  }

 private:
  struct NotFound {
    int32_t number = 0;
    std::string text, source;
  } notFound_;
  std::vector<Ref<Property>> items_;
};

// Raises the error a collection gives for an unknown name or position.
[[noreturn]] void throwItemNotFound(std::string_view source);

}  // namespace vareru::data
