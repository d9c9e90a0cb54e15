#pragma once
// DIZCharts: a table's charts. Add selects an existing chart instead of refusing it.
#include "model/diz_chart.h"
#include "model/entity_list.h"

namespace vareru {

class DIZCharts : public AutoClass<DIZCharts> {
 public:
  static const MemberTable& members();

  std::string curName() const { return list_.cursor.name; }
  std::string curSeq() const { return std::to_string(list_.cursor.seq); }
  // Adds a chart, or moves the cursor to the one of that name; false only for an empty name.
  bool Add(const std::string& Name);
  bool Change(const std::string& OldName, const std::string& NewName);
  int32_t Count() const { return list_.count(); }
  bool Delete(const Variant& Index) { return list_.remove(Index); }
  bool ChartExist(const Variant& Index) const { return list_.exists(Index); }
  Ref<DIZChart> Item(const Variant& Index) { return Ref<DIZChart>(list_.item(Index)); }
  Ref<DIZChart> Seq(int16_t Index) const { return Ref<DIZChart>(list_.bySeq(Index)); }
  Ref<AutoEnumerator> NewEnum_cht() const { return list_.enumerate(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_cht(); }

  DIZChart* find(std::string_view name) const { return list_.byName(name); }
  DIZChart* at(int32_t position) const { return list_.at(position); }

 private:
  EntityList<DIZChart> list_;
};

}  // namespace vareru
