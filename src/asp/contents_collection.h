#pragma once
// Session.Contents and Application.Contents: the named values of a session or of the
// application as a collection (Item by name or position from 1, Count, Key, Remove, RemoveAll,
// For Each over the names). The owner decides where the values live and how access is guarded.
#include <functional>
#include <string>

#include "asp/value_table.h"
#include "core/member_table.h"

namespace vareru::asp {

class Contents : public AutoClass<Contents> {
 public:
  static const MemberTable& members();
  // `access` runs a function with the table, under whatever lock the owner needs; `where`
  // names the owner in errors.
  using Access = std::function<void(const std::function<void(ValueTable&)>&)>;
  Contents(Access access, std::string where) : access_(std::move(access)), where_(std::move(where)) {}

  Variant Item(const Variant& key);
  void setItem(const Variant& key, const Variant& value);
  int32_t Count();
  std::string Key(const Variant& index);
  void Remove(const Variant& key);
  void RemoveAll();
  Ref<AutoEnumerator> newEnum() override;

 private:
  Access access_;
  std::string where_;
};

// Members of Session and Application that forward to their Contents: the default member
// (Session("x") = v) and Contents itself (Session.Contents("x") = v).
MemberDef contentsItemMember(Ref<Contents> (*contents)(AutoObject&));
MemberDef contentsMember(Ref<Contents> (*contents)(AutoObject&));

}  // namespace vareru::asp
