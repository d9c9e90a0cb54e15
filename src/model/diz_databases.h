#pragma once
// DIZDatabases: the project's databases. A project holds at most one.
#include "model/diz_database.h"
#include "model/entity_list.h"

namespace vareru {

class DIZDatabases : public AutoClass<DIZDatabases> {
 public:
  static const MemberTable& members();

  std::string curName() const { return cursor_.name; }
  std::string curSeq() const { return std::to_string(cursor_.seq); }
  // Adds the database; a second one is refused with "support 1 db only!" in ProjErr.
  void Add(const std::string& Name);
  int32_t Count() const { return items_->Count(); }
  // Raise "Key not found." or Subscript out of range when absent.
  void Delete(const Variant& Index) { items_->Remove(Index); }
  Ref<DIZDatabase> Item(const Variant& Index);
  Ref<AutoEnumerator> NewEnum_db() const { return items_->NewEnum(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_db(); }

  DIZDatabase* find(std::string_view name) const;
  DIZDatabase* at(int32_t position) const;

 private:
  Ref<CSuperCollection> items_ = [] {
    auto c = makeRef<CSuperCollection>();
    c->setCompareMode(CSuperCollection::TextCompare);
    return c;
  }();
  Cursor cursor_;
};

}  // namespace vareru
