#include "core/class_factory.h"

#include "core/text.h"

namespace vareru {

Ref<AutoObject> ClassFactory::create(std::string_view progId) const {
  // A class registered under a full program identifier ("ADODB.Connection") is found by it.
  for (const CreatableClass& c : classes_)
    if (c.name.find('.') != std::string_view::npos && text::iequals(c.name, progId)) return c.create();
  std::string_view name = progId;
  if (name.size() > kLibraryName.size() && name[kLibraryName.size()] == '.' &&
      text::iequals(name.substr(0, kLibraryName.size()), kLibraryName)) {
    name.remove_prefix(kLibraryName.size() + 1);
  } else {
    return nullptr;
  }
  for (const CreatableClass& c : classes_)
    if (text::iequals(c.name, name)) return c.create();
  return nullptr;
}

}  // namespace vareru
