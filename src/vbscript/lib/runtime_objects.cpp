/*
 * Creates the script runtime's objects by program identifier. createRuntimeObject walks a fixed
 * table of identifiers and factory functions, comparing identifiers with letter case ignored.
 * createScriptObject tries that table first, then the caller's class factory. When neither yields
 * an object it raises error 429 with the identifier in the message.
 */
#include "vbscript/lib/runtime_objects.h"

#include "core/class_factory.h"
#include "core/text.h"
#include "vbscript/lib/dictionary.h"
#include "vbscript/lib/file_system_object.h"
#include "vbscript/lib/regexp.h"

namespace vareru::vbs {

namespace {

struct RuntimeClass {
  std::string_view progId;
  Ref<AutoObject> (*create)();
};

// One entry per creatable object; each call of an entry's create makes a new object.
const RuntimeClass kClasses[] = {
    {"Scripting.Dictionary", []() -> Ref<AutoObject> { return makeRef<Dictionary>(); }},
    {"Scripting.FileSystemObject", []() -> Ref<AutoObject> { return makeRef<FileSystemObject>(); }},
    {"VBScript.RegExp", []() -> Ref<AutoObject> { return makeRef<RegExp>(); }},
};

}  // namespace

Ref<AutoObject> createRuntimeObject(std::string_view progId) {
  for (const RuntimeClass& c : kClasses)
    if (text::iequals(c.progId, progId)) return c.create();
  return nullptr;
}

Ref<AutoObject> createScriptObject(std::string_view progId, const ClassFactory* classes, bool fileSystem) {
  Ref<AutoObject> obj;
  // Without fileSystem, the file system object's identifier skips the runtime table, so it is made
  // only if `classes` creates something of that name.
  if (fileSystem || !text::iequals(progId, "Scripting.FileSystemObject")) obj = createRuntimeObject(progId);
  if (!obj && classes) obj = classes->create(progId);
  // Null from both sources, or a null `classes`, ends here.
  if (!obj) {
    // The message names what could not be made, as "Variable is undefined" names the variable.
    throw AutoError(err::CannotCreateObject, standardErrorText(err::CannotCreateObject) + ": '" + std::string(progId) + "'",
                    "VBScript runtime error");
  }
  return obj;
}

}  // namespace vareru::vbs
