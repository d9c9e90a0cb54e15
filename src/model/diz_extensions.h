#pragma once
// DIZExtensions: the project's template extensions. Add selects an existing extension instead
// of refusing it, and Item looks up names only.
#include "model/diz_extension.h"
#include "model/entity_list.h"

namespace vareru {

class DIZExtensions : public AutoClass<DIZExtensions> {
 public:
  static const MemberTable& members();

  std::string curName() const { return list_.cursor.name; }
  std::string curSeq() const { return std::to_string(list_.cursor.seq); }
  bool Add(const std::string& Name);
  int32_t Count() const { return list_.count(); }
  bool Delete(const Variant& Index) { return list_.remove(Index); }
  bool ExtensionExist(const Variant& Index) const { return list_.exists(Index); }
  Ref<DIZExtension> Item(const Variant& Index) { return Ref<DIZExtension>(list_.item(Index, false)); }
  Ref<DIZExtension> Seq(int16_t Index) const { return Ref<DIZExtension>(list_.bySeq(Index)); }
  Ref<AutoEnumerator> NewEnum_ext() const { return list_.enumerate(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_ext(); }

  DIZExtension* find(std::string_view name) const { return list_.byName(name); }

 private:
  EntityList<DIZExtension> list_;
};

}  // namespace vareru
