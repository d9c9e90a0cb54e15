/*
 * Implements a table. Its bag comes from kTableSettings plus per-user table defaults, and its
 * field and chart collections are created lazily. Scripts reach those collections, Key (the table
 * name) and LoadTableDefault through the member table.
 */
#include "model/diz_table.h"

#include "model/entity_defaults.h"

namespace vareru {

static const SettingDef kTableSettings[] = {VARERU_SETTING_DEFS(VARERU_TABLE_SETTINGS)};

std::span<const SettingDef> DIZTable::settings() { return kTableSettings; }

DIZTable::DIZTable() : SettingsHolder(kTableSettings) { LoadEntityDefaults(*this, EntityKind::Table); }

Ref<DIZFields> DIZTable::Fields() {
  // Created on first access, so a table that never asks for its fields holds no collection. Each
  // later call returns the same collection.
  if (!fields_) fields_ = makeRef<DIZFields>();
  return fields_;
}

Ref<DIZCharts> DIZTable::Charts() {
  if (!charts_) charts_ = makeRef<DIZCharts>();
  return charts_;
}

#define VARERU_SETTINGS_CLASS DIZTable
const MemberTable& DIZTable::members() {
  static const MemberTable t("DIZTable", {
      prop("Properties", &DIZTable::Properties),
      prop("Fields", &DIZTable::Fields),
      prop("Charts", &DIZTable::Charts),
      prop("Key", &DIZTable::Key, &DIZTable::setKey),
      method("LoadTableDefault", &DIZTable::LoadTableDefault),
      VARERU_SETTING_MEMBERS(VARERU_TABLE_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
