#pragma once
// DIZFilter: the user's advanced filter definitions, read from the registry: groups (the
// subkeys of the advanced filters key) of options (their subkeys), each option with a filter
// expression and its place within the group. Scripts see it as FILTERS.
#include <string>
#include <vector>

#include "core/member_table.h"

namespace vareru {

class DIZFilter : public AutoClass<DIZFilter> {
 public:
  static const MemberTable& members();

  // Replaces everything with the filters stored under HKCU. Options of a group are ordered by
  // their "Order" values and renumbered 1..n. Raises when the registry cannot be enumerated or
  // an "Order" is not a number; the groups listed and the groups completed before stay.
  void Load();
  int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
  // The group at position order (1-based), or empty.
  std::string GroupName(int32_t order) const;
  // Options of a group, its name compared ignoring letter case.
  int32_t OptionCount(const std::string& groupName) const;
  std::string OptionName(const std::string& groupName, int32_t order) const;
  std::string Expression(const std::string& groupName, int32_t order) const;

 private:
  struct Option {
    std::string group;
    std::string name;
    std::string expression;
    int32_t order = 0;
  };
  const Option* find(std::string_view groupName, int32_t order) const;

  std::vector<std::string> groups_;
  std::vector<Option> options_;  // contiguous per group, groups in list order
};

// The engine-wide advanced filters of the calling thread, created (empty) on first use.
Ref<DIZFilter> engineFilters();

}  // namespace vareru
