// Per-user defaults: what a new project, table and field start with, and what SaveDefault
// keeps for the next project.
#include "model/registry_defaults.h"

#include "model/diz.h"
#include "core/variant_convert.h"
#include "model/diz_field.h"
#include "model/diz_table.h"
#include "model/make_var_name.h"
#include "model/db_context.h"
#include "support/c_registry.h"
#include "support/common_utils.h"

namespace vareru {

namespace {

// The registry-saved settings of a bag, in bag order.
template <class F>
void forEachRegistrySetting(AGProperties& bag, F f) {
  // Positions are 1-based through Count; a null entry is skipped.
  for (int32_t i = 1, n = bag.Count(); i <= n; ++i) {
    AGProperty* p = bag.propertyAt(i);
    if (p && p->RegSave()) f(*p);
  }
}

// A text setting read as "the text form of what was read": a missing value is the empty text.
Variant readText(const std::string& key, const std::string& name) {
  Variant v = ReadRegistryValue("HKCU", key, name);
  // A value toString cannot convert reads as the empty text rather than raising to the caller.
  try {
    return Variant(toString(v));
  } catch (const AutoError&) {
    return Variant(std::string());
  }
}

}  // namespace

// Project settings are read as text first and then converted to each setting's data type; the
// general values follow, and fixed values at the end override whatever the registry gave for the
// same settings.
void DIZ::LoadDefault() {
  EngineState& e = engine();
  const RegistryKeyPaths& keys = e.regKeys;
  forEachRegistrySetting(bag(), [&](AGProperty& p) {
    p.setValue(ConvertToType(readText(keys.project, p.Name()), p.DataType()));
  });
  defaultLanguage = toString(readText(keys.general, "Language"));
  backupFile = false;
  // BackupFile stays false unless the stored value converts to a Boolean.
  Variant backup = ConvertToType(ReadRegistryValue("HKCU", keys.general, "BackupFile"), "Boolean");
  if (backup.type() == VT::Boolean) backupFile = backup.boolValue();
  // The date format of new date fields follows the project's default date format.
  Variant fmt = bag().at("defaultDateFormat").Value();
  // A non-numeric or unconvertible default format leaves 0 as the date format of new date fields.
  int16_t dateFormat = 0;
  if (isNumericValue(fmt)) {
    try {
      dateFormat = toInteger(fmt);
    } catch (const AutoError&) {
      dateFormat = 0;
    }
  }
  e.dbContext.DefaultDateFormat = dateFormat;
  userCode = toString(readText(keys.general, "USERCODE"));
  // A missing or non-Long timeout becomes 0.
  Variant timeout = ConvertToType(ReadRegistryValue("HKCU", keys.general, "ScriptEngineTimeout"), "Long");
  e.ScriptTimeout = timeout.type() == VT::Long ? timeout.longValue() : 0;

  // Values that every project starts with, whatever the registry holds.
  setIncFiles("");
  // From here on the setters overwrite any value the loop above read for these settings, so
  // security and page options start the same in every project.
  setIncVirtuals("");
  setSecType("None");
  setSecLoginID("");
  setSecPasswd("");
  setSecTbl("");
  setSecLoginIDFld("");
  setSecPasswdFld("");
  setAutoSync(true);
  setAutoBrowse(false);
  setCreateVDir(false);
  setOtherGen(true);
  setOtherOverwrite(true);
  setPromptOnOverwrite(true);
  setLinkOnLeft(false);
  setTopPageLink(false);
  setPagerStyle(2);
  setMultiDelete(false);
}

// Writes what LoadDefault reads: project settings, the current database's settings when there is
// one, the general values and each extension's template under its name, all in one batch committed
// at the end.
void DIZ::SaveDefault() {
  const RegistryKeyPaths& keys = engine().regKeys;
  // One write of the store for the whole set of defaults.
  RegistryWriteBatch batch(sharedRegistry());
  forEachRegistrySetting(bag(), [&](AGProperty& p) {
    WriteRegistryValue("HKCU", keys.project, p.Name(), p.RegFormat(), p.Value());
  });
  if (DIZDatabase* d = currentDatabase()) {
    forEachRegistrySetting(d->bag(), [&](AGProperty& p) {
      WriteRegistryValue("HKCU", keys.database, p.Name(), p.RegFormat(), p.Value());
    });
  }
  WriteRegistryValue("HKCU", keys.general, "Language", 1, Variant(defaultLanguage));
  WriteRegistryValue("HKCU", keys.general, "BackupFile", 1, Variant(backupFile ? "True" : "False"));
  WriteRegistryValue("HKCU", keys.general, "USERCODE", 1, Variant(userCode));
  WriteRegistryValue("HKCU", keys.general, "ScriptEngineTimeout", 4, Variant(engine().ScriptTimeout));
  // Extensions are written in sequence order 1..Count; a number that no extension carries is
  // skipped.
  for (int32_t i = 1, n = extensions_->Count(); i <= n; ++i) {
    Ref<DIZExtension> x = extensions_->Seq(static_cast<int16_t>(i));
    if (x) WriteRegistryValue("HKCU", keys.extensions, x->Name(), 1, Variant(x->Template()));
  }
  batch.commit();
}

// Copies each listed key, with everything below it, from the machine branch into the user's branch
// inside one batch committed after the last key.
void CopyMachineDefaults() {
  const RegistryKeyPaths& k = engine().regKeys;
  RegistryWriteBatch batch(sharedRegistry());
  for (const std::string* key : {&k.advancedFilters, &k.general, &k.project, &k.database, &k.table, &k.chart,
                                 &k.field, &k.extensions})
    CopyRegistryKey(*key);
  batch.commit();
}

void CopyRegistryKey(const std::string& keyPath) {
  // A private accessor: the shared one is reset by every read and write below.
  auto reg = makeRef<cRegistry>();
  reg->setClassKey(HKEY_LOCAL_MACHINE);
  reg->setSectionKey(keyPath);
  Variant names, count;
  // Values are copied first, each written with the type its read just left in LastRegValueType, so
  // each read must come right before its write.
  reg->EnumerateValues(names, count);
  if (SafeArray* a = names.arrayValue()) {
    for (const Variant& n : a->data()) {
      std::string name = toString(n);
      Variant value = ReadRegistryValue("HKLM", keyPath, name);
      WriteRegistryValue("HKCU", keyPath, name, engine().LastRegValueType, value);
    }
  }
  Variant sections, sectionCount;
  reg->EnumerateSections(sections, sectionCount);
  if (SafeArray* a = sections.arrayValue()) {
    // Subkeys recurse with the path joined by a backslash, so the whole tree below keyPath is
    // copied.
    for (const Variant& s : a->data()) CopyRegistryKey(keyPath + "\\" + toString(s));
  }
}

// Defaults follow TblType: only a TABLE gets add, view, edit, delete and copy on and its SQL
// emptied; a REPORT is not updatable and has search NONE; every type but REPORT gets generation
// off and itself as a list report source. A VIEW, for example, ends updatable with BASIC search,
// its SQL kept and those five flags off.
void DIZTable::LoadTableDefault() {
  const std::string type = TblType();
  setTblCaption(NameToCaption(TblName()));
  setTblVar(MakeVarName(TblName(), ""));
  setTblDefault(false);
  setTblList(true);
  const bool table = type == "TABLE";
  setTblAdd(table);
  setTblView(table);
  setTblEdit(table);
  setTblDelete(table);
  setTblCopy(table);
  if (table) setTblSQL("");
  const bool report = type == "REPORT";
  setTblUpdatable(!report);
  setTblSrchType(report ? "NONE" : "BASIC");
  setTblSecurity(dbContext().SecDefault);
  if (!report) {
    setTblGen(false);
    setTblRptSrc(TblName());
    setTblReportType("list");
  }
}

// Fixed values come first; the flags then follow FldSupport, so an unsupported field is not
// generated, listed, edited, added or viewed.
void DIZField::LoadFldDefault() {
  setFldFmtType("None");
  setFldIncLeadDigit(-2);
  setFldUseParen(-2);
  setFldGpDigits(-2);
  setFldSelectType("Values");
  setFldViewTag("FORMATTED TEXT");
  setFldTagAPrefix("None");
  setFldRequired(false);
  setFldPopCalendar(false);
  setFldHtmlTagReadOnly(false);
  setFldSrchOpr2("");
  setFldOrderBy(0);
  setFldOrder("");
  setFldGroupBy(0);
  setFldGroupByType("");
  setFldGroupByInterval(0);
  setFldRowID(0);
  setFldColumnID(0);
  setFldColumnDateType("");
  setFldColumnDateSelect(false);
  setFldSummaryID(0);
  setFldSummaryType("");

  const bool support = FldSupport();
  const int16_t type = FldType();
  setFldGenerate(support);
  setFldVar(MakeVarName(FldName(), "x_"));
  // Types 201, 203 and 205 stay off the list even when the field is supported.
  setFldList(support && type != 201 && type != 203 && type != 205);
  setFldEdit(support);
  // An auto-increment field is never offered on add.
  setFldAdd(FldAutoIncrement() ? false : support);
  setFldView(support);

  SetFldHtmlTagDefault(*this);
  SetFldValidateDefault(*this);
  SetFldSrchOprDefault(*this);
  SetFldSearchDefault(*this);
  SetFldBasicSearchDefault(*this);

  // A caption that is already set is kept; only an empty one is derived from the name.
  if (FldCaption().empty()) setFldCaption(NameToCaption(FldName()));
}

}  // namespace vareru
