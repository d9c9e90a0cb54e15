/*
 * Creates charts for the chart collection and keeps ChartVar derived from the name. This happens
 * at creation and on rename, through MakeVarName with an empty prefix.
 */
#include "model/diz_charts.h"

#include "model/make_var_name.h"

namespace vareru {

Ref<DIZChart> DIZChartsTraits::make(const std::string& name) {
  auto c = makeRef<DIZChart>();
  c->setChartName(name);
  c->setChartVar(MakeVarName(name, ""));
  return c;
}

void DIZChartsTraits::renamed(DIZChart& c, const std::string& name) { c.setChartVar(MakeVarName(name, "")); }

}  // namespace vareru
