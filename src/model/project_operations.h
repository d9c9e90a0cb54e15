#pragma once
// The members of DIZ whose work belongs to the layers above the model: the project file,
// schema loading and synchronisation, generation. The model declares them so that DIZ offers
// every member of the object model to C++ callers and to scripts; the library's composition
// root (src/library) supplies them when it creates a project. The model never includes the
// layers that do the work, and a project made without them (a test of the model alone) says
// so when such a member is called.
#include <cstdint>
#include <string>

namespace vareru {

class DIZ;
class ClassFactory;

class ProjectOperations {
 public:
  virtual ~ProjectOperations() = default;

  // The project file.
  virtual void Save(DIZ& project, const std::string& projFile) const = 0;
  virtual void Load(DIZ& project, const std::string& projFile) const = 0;

  // Generation.
  virtual void GenScript(DIZ& project) const = 0;
  virtual int16_t GenCheck(DIZ& project) const = 0;

  // The classes that scripts run for this project create by name (CreateObject).
  virtual const ClassFactory& classes() const = 0;
};

}  // namespace vareru
