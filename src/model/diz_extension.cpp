/*
 * Gives extensions their settings table and member table. The constructor builds the bag from
 * kExtensionSettings and loads no defaults, and Key maps to Name.
 */
#include "model/diz_extension.h"

namespace vareru {

static const SettingDef kExtensionSettings[] = {VARERU_SETTING_DEFS(VARERU_EXTENSION_SETTINGS)};

std::span<const SettingDef> DIZExtension::settings() { return kExtensionSettings; }

DIZExtension::DIZExtension() : SettingsHolder(kExtensionSettings) {}

#define VARERU_SETTINGS_CLASS DIZExtension
const MemberTable& DIZExtension::members() {
  static const MemberTable t("DIZExtension", {
      prop("Properties", &DIZExtension::Properties),
      prop("Key", &DIZExtension::Key, &DIZExtension::setKey),
      VARERU_SETTING_MEMBERS(VARERU_EXTENSION_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
