/*
 * Builds a class's case-insensitive name index, maps names to 1-based dispatch ids, and sends each
 * call to the member's call or put function.
 */
#include "core/member_table.h"

namespace vareru {

MemberTable::MemberTable(std::string className, std::vector<MemberDef> members)
    : className_(std::move(className)), members_(std::move(members)) {
  index();
}

MemberTable::MemberTable(std::string className, const MemberTable& base, std::vector<MemberDef> members)
    : className_(std::move(className)), members_(base.members_) {
  for (MemberDef& m : members) {
    bool replaced = false;
    for (MemberDef& b : members_) {
      // A member with an inherited name replaces it in place and keeps its id; new names are
      // appended after the base's members.
      if (text::iequals(b.name, m.name)) {
        b = std::move(m);
        replaced = true;
        break;
      }
    }
    if (!replaced) members_.push_back(std::move(m));
  }
  index();
}

void MemberTable::index() {
  byName_.clear();
  defaultId_ = kDispUnknown;
  for (size_t i = 0; i < members_.size(); ++i) {
    // An id is the member's position plus one; invoke subtracts one to index back.
    DispId id = static_cast<DispId>(i + 1);
    // Among duplicate names, emplace keeps the first.
    byName_.emplace(members_[i].name, id);
    // If several members are marked default, the last one wins.
    if (members_[i].isDefault) defaultId_ = id;
  }
}

DispId MemberTable::find(std::string_view name) const {
  if (name.empty()) return defaultId_;
  auto it = byName_.find(name);
  return it == byName_.end() ? kDispUnknown : it->second;
}

Variant MemberTable::invoke(AutoObject& obj, DispId id, uint8_t kind, std::span<Variant> args) const {
  // kDispDefault is replaced by the default member's id before the same range check.
  if (id == kDispDefault) id = defaultId_;
  if (id < 1 || static_cast<size_t>(id) > members_.size()) throw AutoError(err::NotSupported);
  const MemberDef& m = members_[static_cast<size_t>(id - 1)];
  // A put needs at least one argument, the value.
  if (kind & (kLet | kSet)) {
    if (!m.put) throw AutoError(err::NotSupported);
    if (args.empty()) throw AutoError(err::WrongArgCount);
    return m.put(obj, args);
  }
  if (!m.call) throw AutoError(err::NotSupported);
  return m.call(obj, args);
}

}  // namespace vareru
