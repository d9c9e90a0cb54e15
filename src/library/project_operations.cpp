// The library's project operations: each member of DIZ that the model declares but cannot do
// itself, joined to the layer that does it.
#include "library/library.h"
#include "generate/generation_run.h"
#include "persist/project_file.h"

namespace vareru {

namespace {

class LibraryOperations final : public ProjectOperations {
 public:
  void Save(DIZ& project, const std::string& projFile) const override { SaveProject(project, projFile); }
  void Load(DIZ& project, const std::string& projFile) const override { LoadProject(project, projFile); }
  void GenScript(DIZ& project) const override { vareru::GenScript(project); }
  int16_t GenCheck(DIZ& project) const override { return vareru::GenCheck(project); }
  const ClassFactory& classes() const override { return libraryClasses(); }
};

}  // namespace

const ProjectOperations& libraryOperations() {
  static const LibraryOperations ops;
  return ops;
}

Ref<DIZ> NewProject() {
  Ref<DIZ> project = makeRef<DIZ>();
  project->setOperations(&libraryOperations());
  return project;
}

}  // namespace vareru
