#pragma once
// DIZ: the project, root of the object model. It owns the project settings, the database (at
// most one) and the template extensions, and it is the entry point of every operation:
// creating and clearing a project, saving and loading the project file, the per-user defaults,
// schema loading and generation. Constructing it also sets up the engine-wide state.
#include <string>

#include "model/diz_databases.h"
#include "model/diz_extensions.h"
#include "model/project_operations.h"
#include "model/project_settings.h"
#include "model/setting_table.h"

namespace vareru {

class DIZ : public AutoClass<DIZ>, public SettingsHolder {
 public:
  DIZ();
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_PROJECT_SETTINGS)

  // The caller's main window: owner of the progress window and dialogs.
  int32_t lhWnd = 0;
  int32_t hwnd() const { return lhWnd; }
  void sethwnd(int32_t v) { lhWnd = v; }

  bool ProjInit() const { return projInit_; }
  std::string ProjErr() const;
  void setProjErr(const std::string& v);
  // The current database; raises when there is none.
  Ref<DIZDatabase> db();
  int16_t DBCnt() const { return static_cast<int16_t>(databases_->Count()); }
  Ref<DIZExtensions> Extensions() const { return extensions_; }
  Ref<DIZDatabases> databases() const { return databases_; }
  const std::string& currentDatabaseName() const { return currentDb_; }
  void setCurrentDatabaseName(const std::string& n) { currentDb_ = n; }
  // The current database, or null.
  DIZDatabase* currentDatabase() const;

  void AddProj(const std::string& strProjName);
  void DeleteProj();
  bool AddExtension(const std::string& sName, const std::string& sTemplate);
  bool DeleteExtension(const std::string& sName);
  std::string ResolveScriptExtension(const std::string& ext) const;
  // The search operators offered for a field type: "USER SELECT" and one operator per line.
  std::string FldSrchOprs(int16_t ftype) const;

  // Per-user defaults.
  void LoadDefault();
  void SaveDefault();

  // The project file.
  void Save(const std::string& projFile);
  void Load(const std::string& projFile);

  // Generation: turns the project and its template package into pages; GenCheck counts the
  // outputs that generation would replace (0: nothing).
  void GenScript();
  int16_t GenCheck();

  // Schema loading (Variant arguments: scripts pass any value; Null and Empty read as "").
  void LoadDB(const Variant& sDBName, const Variant& sDBType, const Variant& sPath, const Variant& sPhyPath,
              const Variant& bDBUseServerMapPath, const Variant& sUID, const Variant& sPwd, const Variant& sConnStr,
              const Variant& sSchema);
  void LoadDB(const DatabaseSource& source) { operations().LoadDB(*this, source); }
  void LoadTable(const Variant& sTableName);
  void UnLoadTable(const Variant& sTableName);
  void UnLoadDB();
  Variant CustomViewConnStr();
  void LoadCustomView(const Variant& sTableName, const Variant& sSQL, const Variant& bCopyFields);
  bool LoadReport(const Variant& sTableName, const Variant& sFromTableName);
  bool LoadChart(const std::string& sChartName, const std::string& sTableName);
  bool CopyChart(const std::string& sOldChartName, const std::string& sNewChartName, const std::string& sTableName);
  void ParseCustomSql(const Variant& sTableName);
  // Synchronisation with the database.
  int16_t CheckDB() { return operations().CheckDB(*this); }
  void SynchronizeDB() { operations().SynchronizeDB(*this); }
  void SyncCustom(const Variant& sTable);
  void SyncReport(const Variant& sTable);

  // The layers above the model that carry out Save, Load and the other operations; set by the
  // library when it creates the project. Raises when the project was made without them.
  const ProjectOperations& operations() const;
  void setOperations(const ProjectOperations* ops) { operations_ = ops; }
  bool hasOperations() const { return operations_ != nullptr; }

  // The library's own four-part version and its parts.
  const std::string& libraryVersion() const { return libraryVersion_; }

  // General values kept in the registry.
  std::string languageFile;     // "Language" as read at construction
  std::string defaultLanguage;  // "Language" as LoadDefault read it
  bool backupFile = false;      // "BackupFile"
  std::string userCode;         // "USERCODE"
  std::string scriptFileExtension = "asp";

  // What the generation layer keeps with the project between runs: the control lists, the
  // control loop's current table and field (generate/generation_context.h). Created there.
  Ref<RefCounted> generationState;

 private:
  void BuildProjectSettings();
  void ClearSettings();
  std::string GetLibraryVersion();

  Ref<DIZDatabases> databases_ = makeRef<DIZDatabases>();
  std::string currentDb_;
  Ref<DIZExtensions> extensions_ = makeRef<DIZExtensions>();
  bool projInit_ = false;
  const ProjectOperations* operations_ = nullptr;
  std::string libraryVersion_;
  int16_t versionParts_[4] = {0, 0, 0, 0};
};

}  // namespace vareru
