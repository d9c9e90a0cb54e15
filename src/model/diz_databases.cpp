#include "model/diz_databases.h"

#include "core/engine_state.h"

namespace vareru {

const MemberTable& DIZDatabases::members() {
  static const MemberTable t("DIZDatabases", {
      prop("curName", &DIZDatabases::curName),
      prop("curSeq", &DIZDatabases::curSeq),
      method("Add", &DIZDatabases::Add),
      prop("Count", &DIZDatabases::Count),
      method("Delete", &DIZDatabases::Delete),
      prop("Item", &DIZDatabases::Item).asDefault(),
      method("NewEnum_db", &DIZDatabases::NewEnum_db),
  });
  return t;
}

void DIZDatabases::Add(const std::string& Name) {
  if (items_->Count() > 0) {
    engine().ProjErr = "support 1 db only!";
    return;
  }
  engine().ProjErr.clear();
  auto db = makeRef<DIZDatabase>();
  db->setDBName(Name);
  items_->Add(Variant(Ref<AutoObject>(db)), Name);
  cursor_ = {Name, static_cast<int16_t>(items_->Count())};
}

Ref<DIZDatabase> DIZDatabases::Item(const Variant& Index) {
  Variant v = items_->Item(Index);
  auto* db = dynamic_cast<DIZDatabase*>(v.objectValue());
  if (!db) {
    // A key or position that is not present.
    if (Index.isString()) throw AutoError(err::KeyNotFound, "Key not found.");
    throw AutoError(err::SubscriptOutOfRange);
  }
  cursor_.name = db->DBName();
  return Ref<DIZDatabase>(db);
}

DIZDatabase* DIZDatabases::find(std::string_view name) const {
  const Variant* v = items_->find(name);
  return v ? static_cast<DIZDatabase*>(v->objectValue()) : nullptr;
}

DIZDatabase* DIZDatabases::at(int32_t position) const {
  const Variant* v = items_->itemAt(position);
  return v ? static_cast<DIZDatabase*>(v->objectValue()) : nullptr;
}

}  // namespace vareru
