#pragma once
// DIZFields: a table's fields, keyed by name in the order they were added, with a cursor on
// the current field that scripts read during generation.
#include "model/diz_field.h"
#include "model/entity_list.h"

namespace vareru {

class DIZFields : public AutoClass<DIZFields> {
 public:
  static const MemberTable& members();

  std::string curName() const { return list_.cursor.name; }
  int16_t curSeq() const { return list_.cursor.seq; }
  // False for an empty name or one that exists (exactly).
  bool Add(const std::string& Name);
  // Renames a field; raises the duplicate-key error when the new name is taken.
  bool Change(const std::string& OldName, const std::string& NewName);
  int32_t Count() const { return list_.count(); }
  bool Delete(const Variant& Index) { return list_.remove(Index); }
  bool FieldExist(const Variant& Index) const { return list_.exists(Index); }
  Ref<DIZField> Item(const Variant& Index) { return Ref<DIZField>(list_.item(Index)); }
  Ref<DIZField> Seq(int16_t Index) const { return Ref<DIZField>(list_.bySeq(Index)); }
  void SetItem(const Variant& Index) { list_.select(Index); }
  void SetSeq(int16_t Index) { list_.selectSeq(Index); }
  Ref<AutoEnumerator> NewEnum_fld() const { return list_.enumerate(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_fld(); }

  // C++ access without moving the cursor.
  DIZField* find(std::string_view name) const { return list_.byName(name); }
  DIZField* at(int32_t position) const { return list_.at(position); }

 private:
  EntityList<DIZField> list_;
};

}  // namespace vareru
