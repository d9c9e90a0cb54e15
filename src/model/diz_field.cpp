/*
 * Gives fields their settings table and script member table. A new field builds its bag from
 * kFieldSettings and then loads the per-user field defaults. Key maps to FldName, and
 * LoadFldDefault is exposed to scripts.
 */
#include "model/diz_field.h"

#include "model/entity_defaults.h"

namespace vareru {

static const SettingDef kFieldSettings[] = {VARERU_SETTING_DEFS(VARERU_FIELD_SETTINGS)};

std::span<const SettingDef> DIZField::settings() { return kFieldSettings; }

DIZField::DIZField() : SettingsHolder(kFieldSettings) { LoadEntityDefaults(*this, EntityKind::Field); }

#define VARERU_SETTINGS_CLASS DIZField
const MemberTable& DIZField::members() {
  static const MemberTable t("DIZField", {
      prop("Properties", &DIZField::Properties),
      prop("Key", &DIZField::Key, &DIZField::setKey),
      method("LoadFldDefault", &DIZField::LoadFldDefault),
      VARERU_SETTING_MEMBERS(VARERU_FIELD_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
