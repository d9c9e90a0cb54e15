#include "model/diz_charts.h"

#include "model/make_var_name.h"

namespace vareru {

const MemberTable& DIZCharts::members() {
  static const MemberTable t("DIZCharts", {
      prop("curName", &DIZCharts::curName),
      prop("curSeq", &DIZCharts::curSeq),
      method("Add", &DIZCharts::Add),
      method("Change", &DIZCharts::Change),
      prop("Count", &DIZCharts::Count),
      method("Delete", &DIZCharts::Delete),
      method("ChartExist", &DIZCharts::ChartExist),
      prop("Item", &DIZCharts::Item).asDefault(),
      method("Seq", &DIZCharts::Seq),
      method("NewEnum_cht", &DIZCharts::NewEnum_cht),
  });
  return t;
}

bool DIZCharts::Add(const std::string& Name) {
  return list_.addOrSelect(Name, [&] {
    auto c = makeRef<DIZChart>();
    c->setChartName(Name);
    c->setChartVar(MakeVarName(Name, ""));
    return c;
  });
}

bool DIZCharts::Change(const std::string& OldName, const std::string& NewName) {
  DIZChart* c = list_.rename(OldName, NewName);
  if (!c) return false;
  c->setChartVar(MakeVarName(NewName, ""));
  return true;
}

}  // namespace vareru
