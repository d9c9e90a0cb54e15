#pragma once
// DIZField: one field of a table, with its schema facts (name, type, size, keys, attributes,
// default, quote characters) and its generation options, all kept in its settings bag.
#include "model/field_settings.h"
#include "model/setting_table.h"

namespace vareru {

class DIZField : public AutoClass<DIZField>, public SettingsHolder {
 public:
  // Builds the bag and loads the per-user field defaults.
  DIZField();
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_FIELD_SETTINGS)

  std::string Key() const { return FldName(); }
  void setKey(const std::string& v) { setFldName(v); }

  // Generation defaults of a field the readers have just filled in.
  void LoadFldDefault();

  // Collection plumbing: the name and the 1-based sequence number.
  static constexpr const char* kNameSetting = "FldName";
  std::string entityName() const { return FldName(); }
  int16_t entitySeq() const { return FldSeq(); }
  void setEntitySeq(int16_t s) { setFldSeq(s); }
};

}  // namespace vareru
