#pragma once
// The class factory: CreateObject("vareru.<Class>") creates the engine's creatable classes, the
// way registered COM classes were created by their program identifier. Letter case is ignored.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/auto_object.h"

namespace vareru {

struct CreatableClass {
  std::string_view name;  // the class name without the library prefix
  Ref<AutoObject> (*create)();
};

// Every creatable class of the library, in one table (defined beside the library's top level).
const std::vector<CreatableClass>& creatableClasses();

// Creates "vareru.<Class>"; null when the identifier is unknown.
Ref<AutoObject> createObject(std::string_view progId);

// The library prefix of program identifiers.
constexpr std::string_view kLibraryName = "vareru";

}  // namespace vareru
