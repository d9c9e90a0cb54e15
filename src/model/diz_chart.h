#pragma once
// DIZChart: the definition of one chart drawn from a table's data.
#include "model/chart_settings.h"
#include "model/setting_table.h"

namespace vareru {

class DIZChart : public AutoClass<DIZChart>, public SettingsHolder {
 public:
  // Builds the bag and loads the per-user chart defaults.
  DIZChart();
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_CHART_SETTINGS)

  std::string Key() const { return ChartName(); }
  void setKey(const std::string& v) { setChartName(v); }

  static constexpr const char* kNameSetting = "ChartName";
  std::string entityName() const { return ChartName(); }
  int16_t entitySeq() const { return ChartSeq(); }
  void setEntitySeq(int16_t s) { setChartSeq(s); }
};

}  // namespace vareru
