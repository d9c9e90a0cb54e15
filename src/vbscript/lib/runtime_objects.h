#pragma once
// The objects of the script runtime that scripts create by name through CreateObject:
// Scripting.Dictionary, Scripting.FileSystemObject and VBScript.RegExp.
#include <string_view>

#include "core/auto_object.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::vbs {

// A runtime object by program identifier (letter case ignored); null when unknown.
Ref<AutoObject> createRuntimeObject(std::string_view progId);
// What CreateObject creates: a runtime object or one of the classes of `classes` (may be null);
// without `fileSystem`, not the file system object. Raises 429, naming the identifier, when
// nothing of that name can be created.
Ref<AutoObject> createScriptObject(std::string_view progId, const ClassFactory* classes, bool fileSystem = true);

}  // namespace vareru::vbs
