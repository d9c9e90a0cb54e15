#pragma once
// DIZTables: a database's tables, keyed by name in the order they were added, with a cursor on
// the current table that project loading, the generation loop and scripts use.
#include "model/diz_table.h"
#include "model/entity_list.h"

namespace vareru {

class DIZTables : public AutoClass<DIZTables> {
 public:
  static const MemberTable& members();

  std::string curName() const { return list_.cursor.name; }
  int16_t curSeq() const { return list_.cursor.seq; }
  bool Add(const std::string& Name);
  bool Change(const std::string& OldName, const std::string& NewName);
  int32_t Count() const { return list_.count(); }
  bool Delete(const Variant& Index) { return list_.remove(Index); }
  bool TableExist(const Variant& Index) const { return list_.exists(Index); }
  Ref<DIZTable> Item(const Variant& Index) { return Ref<DIZTable>(list_.item(Index)); }
  Ref<DIZTable> Seq(int16_t Index) const { return Ref<DIZTable>(list_.bySeq(Index)); }
  void SetItem(const Variant& Index) { list_.select(Index); }
  void SetSeq(int16_t Index) { list_.selectSeq(Index); }
  Ref<AutoEnumerator> NewEnum_tbl() const { return list_.enumerate(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_tbl(); }

  DIZTable* find(std::string_view name) const { return list_.byName(name); }
  DIZTable* at(int32_t position) const { return list_.at(position); }

 private:
  EntityList<DIZTable> list_;
};

}  // namespace vareru
