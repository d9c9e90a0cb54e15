#pragma once
// The class factory: CreateObject("vareru.<Class>") creates the engine's creatable classes, the
// way registered COM classes were created by their program identifier. Letter case is ignored.
//
// A factory is an immutable table handed to whoever creates objects by name (the script engine,
// the script host, the ASP runtime). The library's composition root builds the one with every
// creatable class (src/library); the core knows none of them, so no layer links upward.
#include <string>
#include <string_view>
#include <vector>

#include "core/auto_object.h"

namespace vareru {

struct CreatableClass {
  // The class name without the library prefix, or a full program identifier with its own
  // prefix ("ADODB.Connection") for classes that stand in for another library's.
  std::string_view name;
  Ref<AutoObject> (*create)();
};

class ClassFactory {
 public:
  ClassFactory() = default;
  explicit ClassFactory(std::vector<CreatableClass> classes) : classes_(std::move(classes)) {}

  // Creates "vareru.<Class>" or a class registered under its full identifier; null when the
  // identifier is unknown.
  Ref<AutoObject> create(std::string_view progId) const;
  const std::vector<CreatableClass>& classes() const { return classes_; }

 private:
  std::vector<CreatableClass> classes_;
};

// The library prefix of program identifiers.
constexpr std::string_view kLibraryName = "vareru";

}  // namespace vareru
