// The library's project operations: each member of DIZ that the model declares but cannot do
// itself, joined to the layer that does it.
#include "library/library.h"
#include "core/engine_state.h"
#include "generate/generation_run.h"
#include "model/table_keys.h"
#include "persist/project_file.h"
#include "schema/custom_views.h"
#include "schema/database_loading.h"
#include "schema/reports_and_charts.h"
#include "schema/schema_check.h"
#include "schema/synchronization.h"

namespace vareru {

namespace {

class LibraryOperations final : public ProjectOperations {
 public:
  void Save(DIZ& project, const std::string& projFile) const override { SaveProject(project, projFile); }
  void Load(DIZ& project, const std::string& projFile) const override { LoadProjectFile(project, projFile); }
  void GenScript(DIZ& project) const override { vareru::GenScript(project); }
  int16_t GenCheck(DIZ& project) const override { return vareru::GenCheck(project); }
  void LoadDB(DIZ& project, const DatabaseSource& source) const override { vareru::LoadDB(project, source); }
  void LoadTable(DIZ& project, const std::string& table) const override { vareru::LoadTable(project, table); }
  void UnLoadTable(DIZ& project, const std::string& table) const override { vareru::UnLoadTable(project, table); }
  void UnLoadDB(DIZ& project) const override { vareru::UnLoadDB(project); }
  std::string CustomViewConnStr(DIZ& project) const override { return vareru::CustomViewConnStr(project); }
  void LoadCustomView(DIZ& project, const std::string& table, const std::string& sql, bool copyFields) const override {
    vareru::LoadCustomView(project, table, sql, copyFields);
  }
  bool LoadReport(DIZ& project, const std::string& table, const std::string& from) const override {
    return vareru::LoadReport(project, table, from);
  }
  bool LoadChart(DIZ& project, const std::string& chart, const std::string& table) const override {
    return vareru::LoadChart(project, chart, table);
  }
  bool CopyChart(DIZ& project, const std::string& oldChart, const std::string& newChart,
                 const std::string& table) const override {
    return vareru::CopyChart(project, oldChart, newChart, table);
  }
  void ParseCustomSql(DIZ& project, const std::string& table) const override {
    vareru::ParseCustomSql(project, table);
  }
  int16_t CheckDB(DIZ& project) const override { return vareru::CheckDB(project); }
  void SynchronizeDB(DIZ& project) const override { vareru::SynchronizeDB(project); }
  void SyncCustom(DIZ& project, const std::string& table) const override { vareru::SyncCustom(project, table); }
  void SyncReport(DIZ& project, const std::string& table) const override { vareru::SyncReport(project, table); }
  const ClassFactory& classes() const override { return libraryClasses(); }
};

}  // namespace

const ProjectOperations& libraryOperations() {
  static const LibraryOperations ops;
  return ops;
}

// The project file, then, when the project asks for it (AutoSync), the comparison with the live
// database and the synchronisation the user agrees to. The file on disk is only read; a
// synchronisation that fails leaves the loaded project as the file has it.
ProjectLoad LoadProjectFile(DIZ& project, const std::string& projFile) {
  LoadProject(project, projFile);
  if (!engine().ProjErr.empty()) return ProjectLoad::Failed;
  // The project file does not keep the extension list: the user's registered extensions are
  // the project's, as when a database is attached.
  if (project.Extensions()->Count() == 0) LoadRegistryExtensions(project);
  if (!project.AutoSync() || !project.currentDatabase()) return ProjectLoad::Loaded;
  ProjectLoad outcome = ProjectLoad::Loaded;
  try {
    if (!AutoSynchronize(project)) outcome = ProjectLoad::NotCompared;
  } catch (const std::exception& e) {
    engine().ProjErr = engine().ProductName + ": " + e.what();
    outcome = ProjectLoad::Failed;
  }
  RebuildTableKeys(project);
  return outcome;
}

Ref<DIZ> NewProject() {
  Ref<DIZ> project = makeRef<DIZ>();
  project->setOperations(&libraryOperations());
  return project;
}

}  // namespace vareru
