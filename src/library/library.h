#pragma once
// The composition root of libvareru: where the layers meet. It knows every creatable class and
// supplies the project operations that the model declares and the higher layers carry out, so
// a caller (the vareru tool, an embedding program, the script host) gets a complete engine from
// here.
#include <string>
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

// How loading a project file ended. NotCompared: the project loaded as its file has it, but its
// database could not be read for the automatic comparison (AutoSync); the user was warned and
// ProjErr holds the reason, as Load leaves it. A caller that works from the stored definition
// (generating on a machine that cannot reach the production database) goes on; Failed is a
// project that cannot be used, or a synchronisation that stopped.
enum class ProjectLoad { Loaded, NotCompared, Failed };
// DIZ::Load, telling the three apart.
ProjectLoad LoadProjectFile(DIZ& project, const std::string& projFile);

}  // namespace vareru
