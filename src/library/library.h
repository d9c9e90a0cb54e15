#pragma once
// The composition root of libvareru: where the layers meet. It knows every creatable class and
// supplies the project operations that the model declares and the higher layers carry out, so
// a caller (the vareru tool, an embedding program, the script host) gets a complete engine from
// here.
#include <string_view>

#include "core/class_factory.h"
#include "model/diz.h"

namespace vareru {

// Every class a script or caller can create by name ("vareru.DIZ", "vareru.AGProperties"...).
const ClassFactory& libraryClasses();
// Creates "vareru.<Class>" from libraryClasses(); null when the identifier is unknown.
Ref<AutoObject> createObject(std::string_view progId);

// The operations of DIZ carried out by the layers above the model.
const ProjectOperations& libraryOperations();
// A new project object with the library's operations, as CreateObject("vareru.DIZ") makes it.
Ref<DIZ> NewProject();

}  // namespace vareru
