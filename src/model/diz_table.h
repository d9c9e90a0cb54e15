#pragma once
// DIZTable: a base table, view, custom view or report (TblType "TABLE", "VIEW", "CUSTOMVIEW",
// "REPORT") with its settings, fields and charts.
#include "model/diz_charts.h"
#include "model/diz_fields.h"
#include "model/setting_table.h"
#include "model/table_settings.h"

namespace vareru {

class DIZTable : public AutoClass<DIZTable>, public SettingsHolder {
 public:
  // Builds the bag and loads the per-user table defaults.
  DIZTable();
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_TABLE_SETTINGS)

  std::string Key() const { return TblName(); }
  void setKey(const std::string& v) { setTblName(v); }
  // Created on first access.
  Ref<DIZFields> Fields();
  Ref<DIZCharts> Charts();

  // Generation defaults of a table the readers have just listed.
  void LoadTableDefault();

  static constexpr const char* kNameSetting = "TblName";
  std::string entityName() const { return TblName(); }
  int16_t entitySeq() const { return TblSeq(); }
  void setEntitySeq(int16_t s) { setTblSeq(s); }

 private:
  Ref<DIZFields> fields_;
  Ref<DIZCharts> charts_;
};

}  // namespace vareru
