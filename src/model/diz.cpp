/*
 * Implements the project object. The constructor fills the engine-wide product identity and
 * registry key paths, reads the user's language, and loads the per-user defaults. File, schema and
 * generation calls are forwarded to the ProjectOperations object given through setOperations.
 * Script Variant arguments are converted first, so Empty, Null and missing read as "" or false.
 * The project's own state is the settings bag, the database collection with its current-database
 * name, and the extension collection; DeleteProj empties these and rebuilds the bag.
 */
#include "model/diz.h"

#include "core/engine_state.h"
#include "model/field_type_class.h"
#include "model/registry_defaults.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

// One definition table, expanded from the project settings list, feeds the constructor's bag,
// settings() and BuildProjectSettings.
static const SettingDef kProjectSettings[] = {VARERU_SETTING_DEFS(VARERU_PROJECT_SETTINGS)};

std::span<const SettingDef> DIZ::settings() { return kProjectSettings; }

DIZ::DIZ() : SettingsHolder(kProjectSettings) {
  EngineState& e = engine();
  e.documentsFolder = GetSpecialFolderPath(lhWnd, 5);
  libraryVersion_ = GetLibraryVersion();
  projInit_ = false;
  e.ScriptLanguageName = "ASP";
  e.ProductCode = "QVR";
  e.ProductId = "Zoroduv";
  e.ProductName = "Vevuriv Avazu";
  e.ProductVersion = "1.0";
  e.MinimumFileVersion = "1.0";
  scriptFileExtension = "asp";
  // Runs after the product fields are set and before the registry read below, which looks up
  // e.regKeys.general.
  buildRegistryKeyPaths(e);
  languageFile = toString(ReadRegistryValue("HKCU", e.regKeys.general, "Language"));
  // An empty "Language" value calls CopyMachineDefaults before LoadDefault reads the per-user
  // values.
  if (languageFile.empty()) CopyMachineDefaults();
  LoadDefault();
}

std::string DIZ::GetLibraryVersion() {
  DIZStatus& status = sharedStatus();
  status.GetVer("vareru.dll");
  versionParts_[0] = status.mj1();
  versionParts_[1] = status.mj2();
  versionParts_[2] = status.mn1();
  versionParts_[3] = status.mn2();
  return std::to_string(versionParts_[0]) + "." + std::to_string(versionParts_[1]) + "." +
         std::to_string(versionParts_[2]) + "." + std::to_string(versionParts_[3]);
}

const ProjectOperations& DIZ::operations() const {
  // Every forwarding method below goes through this check, so a project without operations raises
  // AutoError before any work starts.
  if (!operations_)
    throw AutoError(err::ObjectDoesntSupportAction,
                    "This project object has no project file, schema or generation support: create it "
                    "with CreateObject(\"vareru.DIZ\") or vareru::NewProject()");
  return *operations_;
}

void DIZ::Save(const std::string& projFile) { operations().Save(*this, projFile); }
void DIZ::Load(const std::string& projFile) { operations().Load(*this, projFile); }
void DIZ::GenScript() { operations().GenScript(*this); }
int16_t DIZ::GenCheck() { return operations().GenCheck(*this); }

namespace {
// An argument of a schema operation as text: Empty, Null and a missing argument read as "".
std::string argText(const Variant& v) {
  if (v.isEmpty() || v.isNull() || v.isMissing()) return "";
  return toString(v);
}
// Same rule as argText for flags: Empty, Null or missing give false, and any other value goes
// through toBool.
bool argFlag(const Variant& v) {
  if (v.isEmpty() || v.isNull() || v.isMissing()) return false;
  return toBool(v);
}
}  // namespace

DatabaseSource DatabaseSource::fromArguments(const Variant& sDBName, const Variant& sDBType, const Variant& sPath,
                                             const Variant& sPhyPath, const Variant& bDBUseServerMapPath,
                                             const Variant& sUID, const Variant& sPwd, const Variant& sConnStr,
                                             const Variant& sSchema) {
  DatabaseSource s;
  s.name = argText(sDBName);
  s.type = argText(sDBType);
  s.path = argText(sPath);
  s.phyPath = argText(sPhyPath);
  // This is the only flag among the arguments; the other eight go through argText.
  s.useServerMapPath = argFlag(bDBUseServerMapPath);
  s.uid = argText(sUID);
  s.pwd = argText(sPwd);
  s.connStr = argText(sConnStr);
  s.schema = argText(sSchema);
  return s;
}

// Script entry point: it converts the nine Variants into a DatabaseSource, then forwards. The
// DatabaseSource overload in the header skips this conversion.
void DIZ::LoadDB(const Variant& sDBName, const Variant& sDBType, const Variant& sPath, const Variant& sPhyPath,
                 const Variant& bDBUseServerMapPath, const Variant& sUID, const Variant& sPwd, const Variant& sConnStr,
                 const Variant& sSchema) {
  operations().LoadDB(*this, DatabaseSource::fromArguments(sDBName, sDBType, sPath, sPhyPath, bDBUseServerMapPath,
                                                           sUID, sPwd, sConnStr, sSchema));
}
void DIZ::LoadTable(const Variant& sTableName) { operations().LoadTable(*this, argText(sTableName)); }
void DIZ::UnLoadTable(const Variant& sTableName) { operations().UnLoadTable(*this, argText(sTableName)); }
void DIZ::UnLoadDB() { operations().UnLoadDB(*this); }
Variant DIZ::CustomViewConnStr() { return Variant(operations().CustomViewConnStr(*this)); }
void DIZ::LoadCustomView(const Variant& sTableName, const Variant& sSQL, const Variant& bCopyFields) {
  operations().LoadCustomView(*this, argText(sTableName), argText(sSQL), argFlag(bCopyFields));
}
bool DIZ::LoadReport(const Variant& sTableName, const Variant& sFromTableName) {
  return operations().LoadReport(*this, argText(sTableName), argText(sFromTableName));
}
bool DIZ::LoadChart(const std::string& sChartName, const std::string& sTableName) {
  return operations().LoadChart(*this, sChartName, sTableName);
}
bool DIZ::CopyChart(const std::string& sOldChartName, const std::string& sNewChartName, const std::string& sTableName) {
  return operations().CopyChart(*this, sOldChartName, sNewChartName, sTableName);
}
void DIZ::ParseCustomSql(const Variant& sTableName) { operations().ParseCustomSql(*this, argText(sTableName)); }
void DIZ::SyncCustom(const Variant& sTable) { operations().SyncCustom(*this, argText(sTable)); }
void DIZ::SyncReport(const Variant& sTable) { operations().SyncReport(*this, argText(sTable)); }

std::string DIZ::ProjErr() const { return engine().ProjErr; }
void DIZ::setProjErr(const std::string& v) { engine().ProjErr = v; }

void DIZ::setDestination(const std::string& v) {
  // Writes both the settings bag and the engine copy, so the two stay in step.
  putString("Destination", v);
  engine().destination = v;
}

// Returns null when currentDb_ names no database. db() below goes through Item, which raises on a
// miss instead.
DIZDatabase* DIZ::currentDatabase() const { return databases_->find(currentDb_); }

Ref<DIZDatabase> DIZ::db() { return databases_->Item(Variant(currentDb_)); }

void DIZ::AddProj(const std::string& strProjName) {
  setProjName(strProjName);
  // Reloads the per-user defaults after the name is set. The project then counts as initialised.
  LoadDefault();
  projInit_ = true;
}

void DIZ::ClearSettings() {
  AGProperties& b = bag();
  // Always deletes entry 1 until the bag is empty. If Delete reports false, the loop stops so it
  // cannot spin on an entry it cannot remove.
  while (b.Count() > 0) {
    AGProperty* p = b.propertyAt(1);
    std::string name = p->Name();
    if (!toBool(b.Delete(Variant(name)))) break;  // a renamed entry; do not loop forever
  }
}

void DIZ::BuildProjectSettings() { buildBag(bag(), kProjectSettings); }

void DIZ::DeleteProj() {
  ClearSettings();
  // Deletes the database at position 1 by its name until none are left. The current name is then
  // cleared, because it would point at nothing.
  while (databases_->Count() > 0) {
    DIZDatabase* d = databases_->at(1);
    databases_->Delete(Variant(d->DBName()));
  }
  currentDb_.clear();
  // Refills the emptied bag from kProjectSettings, so every project setting exists again.
  BuildProjectSettings();
  projInit_ = false;
}

bool DIZ::AddExtension(const std::string& sName, const std::string& sTemplate) {
  // Add returns false for a name that already exists. Only a new extension gets sTemplate, and an
  // existing one keeps its template.
  bool added = extensions_->Add(sName);
  if (added) extensions_->find(sName)->setTemplate(sTemplate);
  return added;
}

bool DIZ::DeleteExtension(const std::string& sName) { return extensions_->Delete(Variant(sName)); }

std::string DIZ::ResolveScriptExtension(const std::string& ext) const {
  // "*" maps to the project's script extension (by default "asp"). Any other text, including "",
  // comes back unchanged.
  return ext == "*" ? scriptFileExtension : ext;
}

std::string DIZ::FldSrchOprs(int16_t ftype) const { return SearchOperators(ftype); }

#define VARERU_SETTINGS_CLASS DIZ
// Built once, on first call. VARERU_SETTINGS_CLASS tells VARERU_SETTING_MEMBERS which class to
// bind. "lhWnd" and "hwnd" share one getter and setter. The cast on LoadDB picks the Variant
// overload, because the DatabaseSource overload makes the plain name ambiguous.
const MemberTable& DIZ::members() {
  static const MemberTable t("DIZ", {
      prop("lhWnd", &DIZ::hwnd, &DIZ::sethwnd),
      prop("hwnd", &DIZ::hwnd, &DIZ::sethwnd),
      prop("ProjInit", &DIZ::ProjInit),
      prop("ProjErr", &DIZ::ProjErr, &DIZ::setProjErr),
      prop("db", &DIZ::db),
      prop("DBCnt", &DIZ::DBCnt),
      prop("Properties", &DIZ::Properties),
      prop("Extensions", &DIZ::Extensions),
      method("AddProj", &DIZ::AddProj),
      method("DeleteProj", &DIZ::DeleteProj),
      method("AddExtension", &DIZ::AddExtension),
      method("DeleteExtension", &DIZ::DeleteExtension),
      method("ResolveScriptExtension", &DIZ::ResolveScriptExtension),
      method("FldSrchOprs", &DIZ::FldSrchOprs),
      method("LoadDefault", &DIZ::LoadDefault),
      method("SaveDefault", &DIZ::SaveDefault),
      method("Save", &DIZ::Save),
      method("Load", &DIZ::Load),
      method("GenScript", &DIZ::GenScript),
      method("GenCheck", &DIZ::GenCheck),
      method("LoadDB", static_cast<void (DIZ::*)(const Variant&, const Variant&, const Variant&, const Variant&,
                                                 const Variant&, const Variant&, const Variant&, const Variant&,
                                                 const Variant&)>(&DIZ::LoadDB)),
      method("LoadTable", &DIZ::LoadTable),
      method("UnLoadTable", &DIZ::UnLoadTable),
      method("UnLoadDB", &DIZ::UnLoadDB),
      method("CustomViewConnStr", &DIZ::CustomViewConnStr),
      method("LoadCustomView", &DIZ::LoadCustomView),
      method("LoadReport", &DIZ::LoadReport),
      method("LoadChart", &DIZ::LoadChart),
      method("CopyChart", &DIZ::CopyChart),
      method("ParseCustomSql", &DIZ::ParseCustomSql),
      method("CheckDB", &DIZ::CheckDB),
      method("SynchronizeDB", &DIZ::SynchronizeDB),
      method("SyncCustom", &DIZ::SyncCustom),
      method("SyncReport", &DIZ::SyncReport),
      VARERU_SETTING_MEMBERS(VARERU_PROJECT_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
