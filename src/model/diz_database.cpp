/*
 * Implements the database entry. Its bag comes from kDatabaseSettings plus per-user defaults, and
 * its table collection is created on first access. When the object is destroyed, the tables are
 * taken apart one by one, with progress shown in the shared status window.
 */
#include "model/diz_database.h"

#include "core/engine_state.h"
#include "model/entity_defaults.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

static const SettingDef kDatabaseSettings[] = {VARERU_SETTING_DEFS(VARERU_DATABASE_SETTINGS)};

std::span<const SettingDef> DIZDatabase::settings() { return kDatabaseSettings; }

DIZDatabase::DIZDatabase() : SettingsHolder(kDatabaseSettings) {
  LoadEntityDefaults(*this, EntityKind::Database);
}

DIZDatabase::~DIZDatabase() {
  // Destructors must not throw; a failing status window must not stop the unload.
  try {
    unloadTables();
  } catch (...) {
  }
}

void DIZDatabase::setSecDefault(const std::string& v) {
  // Mirrored into the engine's database context, where code that reads SecDefault finds it.
  putString("SecDefault", v);
  engine().dbContext.SecDefault = v;
}

Ref<DIZTables> DIZDatabase::tables() {
  if (!tables_) tables_ = makeRef<DIZTables>();
  return tables_;
}

void DIZDatabase::unloadTables() {
  if (!tables_) return;
  const int32_t total = tables_->Count();
  // Counts down once per deleted table. With 4 tables, the first callback reports Percent(3, 4)
  // and the last reports Percent(0, 4).
  int32_t counter = total;
  DIZStatus& status = sharedStatus();
  std::string caption = engine().ProductName + " - Unloading Database...";
  status.ShowStatus(0, lengthPrefixed(caption));
  tables_->DeleteAll([&](DIZTable& t) {
    status.DispStatus("Unloading " + t.TblType() + " " + t.TblName() + "...");
    --counter;
    status.SetStatus(Variant(Percent(counter, total)));
  });
  status.CloseStatus();
  // Dropping the emptied collection means a later tables() call creates a fresh one.
  tables_.reset();
}

#define VARERU_SETTINGS_CLASS DIZDatabase
const MemberTable& DIZDatabase::members() {
  static const MemberTable t("DIZDatabase", {
      prop("Properties", &DIZDatabase::Properties),
      prop("tables", &DIZDatabase::tables),
      prop("Key", &DIZDatabase::Key, &DIZDatabase::setKey),
      VARERU_SETTING_MEMBERS(VARERU_DATABASE_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
