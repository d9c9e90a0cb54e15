#pragma once
// DIZExtension: an add-on template set that generation runs besides the main template: its
// name and the file name of its template package.
#include "model/extension_settings.h"
#include "model/setting_table.h"

namespace vareru {

class DIZExtension : public AutoClass<DIZExtension>, public SettingsHolder {
 public:
  // Builds the bag only: extensions have no per-user defaults.
  DIZExtension();
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_EXTENSION_SETTINGS)

  std::string Key() const { return Name(); }
  void setKey(const std::string& v) { setName(v); }

  static constexpr const char* kNameSetting = "Name";
  std::string entityName() const { return Name(); }
  int16_t entitySeq() const { return Seq(); }
  void setEntitySeq(int16_t s) { setSeq(s); }
};

}  // namespace vareru
