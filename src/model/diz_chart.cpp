/*
 * Gives charts their settings table and script member table. A new chart builds its bag from
 * kChartSettings and then loads the per-user chart defaults, and Key reads and writes ChartName.
 */
#include "model/diz_chart.h"

#include "model/entity_defaults.h"

namespace vareru {

static const SettingDef kChartSettings[] = {VARERU_SETTING_DEFS(VARERU_CHART_SETTINGS)};

std::span<const SettingDef> DIZChart::settings() { return kChartSettings; }

DIZChart::DIZChart() : SettingsHolder(kChartSettings) { LoadEntityDefaults(*this, EntityKind::Chart); }

#define VARERU_SETTINGS_CLASS DIZChart
const MemberTable& DIZChart::members() {
  static const MemberTable t("DIZChart", {
      prop("Properties", &DIZChart::Properties),
      prop("Key", &DIZChart::Key, &DIZChart::setKey),
      VARERU_SETTING_MEMBERS(VARERU_CHART_SETTINGS)
  });
  return t;
}
#undef VARERU_SETTINGS_CLASS

}  // namespace vareru
