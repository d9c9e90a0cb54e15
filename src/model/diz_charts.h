#pragma once
// DIZCharts: a table's charts. Add selects a chart that is there instead of refusing it, curSeq
// is text, and there is no SetItem or SetSeq; otherwise as the table collection.
#include "model/diz_chart.h"
#include "model/entity_collection.h"

namespace vareru {

struct DIZChartsTraits {
  static constexpr const char* className = "DIZCharts";
  static constexpr const char* existName = "ChartExist";
  static constexpr const char* enumName = "NewEnum_cht";
  static constexpr ExistingName onExisting = ExistingName::Select;
  static constexpr NameMatch match = NameMatch::Exact;
  static constexpr ItemIndex item = ItemIndex::NameOrPosition;
  using CurSeq = std::string;
  static constexpr bool sequenced = true, strict = false, onlyOne = false, hasChange = true, hasCursorMoves = false;
  static Ref<DIZChart> make(const std::string& name);
  static void renamed(DIZChart& c, const std::string& name);
};

class DIZCharts : public EntityCollection<DIZCharts, DIZChart, DIZChartsTraits> {
 public:
  bool ChartExist(const Variant& Index) const { return Exist(Index); }
};

}  // namespace vareru
