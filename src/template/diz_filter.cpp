/*
 * Reads the advanced filter groups and their options from the current user's registry into flat
 * lists and answers queries by group name and position. Load enumerates the group subkeys, then
 * each group's option subkeys, reading each option's expression and order value. It sorts a
 * group's options by order and renumbers them before appending them, so options_ holds the groups
 * one after another. Queries scan that list linearly. engineFilters keeps one instance in the
 * engine state, created on first use.
 */
#include "template/diz_filter.h"

#include <utility>

#include "core/engine_state.h"
#include "core/text.h"
#include "support/c_registry.h"
#include "support/common_utils.h"

namespace vareru {

const MemberTable& DIZFilter::members() {
  using F = DIZFilter;
  static const MemberTable t("DIZFilter", {
      method("Load", &F::Load),
      prop("GroupCount", &F::GroupCount),
      method("GroupName", &F::GroupName),
      method("OptionCount", &F::OptionCount),
      method("OptionName", &F::OptionName),
      method("Expression", &F::Expression),
  });
  return t;
}

namespace {

// The direct subkeys of an HKCU key, in the order the registry keeps them.
std::vector<std::string> subkeysOf(const std::string& key) {
  cRegistry& reg = sharedRegistry();
  // The shared registry object is given its class and section keys on every call, so a result does
  // not depend on what an earlier user left set.
  reg.setClassKey(HKEY_CURRENT_USER);
  reg.setSectionKey(key);
  Variant list, count;
  reg.EnumerateSections(list, count);
  std::vector<std::string> names;
  // When the enumeration yields no array, the result is an empty list.
  if (const SafeArray* a = list.arrayValue())
    for (const Variant& v : a->data()) names.push_back(toString(v));
  return names;
}

}  // namespace

void DIZFilter::Load() {
  // Both lists are cleared first. A raise part way through leaves the groups list filled but
  // options only for the groups finished before it.
  groups_.clear();
  options_.clear();
  const std::string& root = engine().regKeys.advancedFilters;
  groups_ = subkeysOf(root);
  for (const std::string& group : groups_) {
    // Option keys are nested one level down, as root\group\option.
    const std::string groupKey = root + "\\" + group;
    std::vector<Option> options;
    for (std::string& name : subkeysOf(groupKey)) {
      const std::string optionKey = groupKey + "\\" + name;
      Option o;
      o.group = group;
      o.expression = toString(ReadRegistryValue("HKCU", optionKey, "EvalString"));
      o.order = toLong(ReadRegistryValue("HKCU", optionKey, "Order"));  // missing: Empty, 0
      o.name = std::move(name);
      options.push_back(std::move(o));
    }
    // This exchange sort is not stable, and which of two equal orders comes first is what
    // users' filter lists have always shown, so it stays exactly this procedure.
    for (size_t u = 0; u + 1 < options.size(); ++u)
      for (size_t v = u + 1; v < options.size(); ++v)
        if (options[v].order < options[u].order) std::swap(options[u], options[v]);
    // Only the relative order survives: orders 10, 5, 10 for A, B, C sort to B, A, C, and those
    // become 1, 2, 3.
    for (size_t p = 0; p < options.size(); ++p) {
      options[p].order = static_cast<int32_t>(p + 1);
      options_.push_back(std::move(options[p]));
    }
  }
}

std::string DIZFilter::GroupName(int32_t order) const {
  // Positions outside 1..GroupCount give an empty name.
  if (order < 1 || order > GroupCount()) return {};
  return groups_[static_cast<size_t>(order) - 1];
}

int32_t DIZFilter::OptionCount(const std::string& groupName) const {
  int32_t n = 0;
  for (const Option& o : options_)
    if (text::iequals(o.group, groupName)) ++n;
  return n;
}

const DIZFilter::Option* DIZFilter::find(std::string_view groupName, int32_t order) const {
  for (const Option& o : options_)
    if (o.order == order && text::iequals(o.group, groupName)) return &o;
  return nullptr;
}

std::string DIZFilter::OptionName(const std::string& groupName, int32_t order) const {
  const Option* o = find(groupName, order);
  return o ? o->name : std::string();
}

std::string DIZFilter::Expression(const std::string& groupName, int32_t order) const {
  const Option* o = find(groupName, order);
  return o ? o->expression : std::string();
}

Ref<DIZFilter> engineFilters() {
  Ref<AutoObject>& slot = engine().filters;
  // The instance is created empty and is not loaded here, so callers must call Load before it
  // reports any groups.
  if (!slot) slot = makeRef<DIZFilter>();
  return refCast<DIZFilter>(slot);
}

}  // namespace vareru
