/*
 * Splits the script's argument list into named and unnamed arguments and serves the named ones as
 * a WshNamed object. namedArguments and unnamedArguments test each argument with the same isNamed
 * rule, so every argument lands in exactly one of the two lists, and both lists keep the
 * arguments' order. HostNamedArguments holds name–value pairs in a vector and finds names by a
 * linear, case-insensitive search.
 */
#include "vbscript/host/wscript_arguments.h"

#include "core/text.h"

namespace vareru::vbs {

namespace {

// A lone "/" is unnamed: a named argument needs at least one character after the slash.
bool isNamed(const std::string& arg) { return arg.size() > 1 && arg[0] == '/'; }

}  // namespace

const MemberTable& HostNamedArguments::members() {
  static const MemberTable t("WshNamed", {
      prop("Item", &HostNamedArguments::Item).asDefault(),
      prop("Count", &HostNamedArguments::Count),
      prop("Length", &HostNamedArguments::Count),
      method("Exists", &HostNamedArguments::Exists),
  });
  return t;
}

Variant HostNamedArguments::Item(std::string_view name) const {
  // With duplicate names the first one wins: for "/x:1 /x:2", Item("x") gives "1".
  for (const auto& [n, v] : items_)
    if (text::iequals(n, name)) return Variant(v);
  return Variant();
}

bool HostNamedArguments::Exists(std::string_view name) const {
  for (const auto& item : items_)
    if (text::iequals(item.first, name)) return true;
  return false;
}

Ref<AutoEnumerator> HostNamedArguments::newEnum() {
  std::vector<Variant> names;
  for (const auto& item : items_) names.emplace_back(item.first);
  return makeRef<ListEnumerator>(std::move(names));
}

Ref<HostNamedArguments> namedArguments(const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& a : args) {
    if (!isNamed(a)) continue;
    size_t colon = a.find(':');
    // The name runs from after the slash to the first colon, and the value is everything after
    // that colon: "/out:a:b" gives "out" and "a:b". "/v" gives "v" and an empty value, and "/:x"
    // gives an empty name.
    std::string name = a.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    std::string value = colon == std::string::npos ? std::string() : a.substr(colon + 1);
    named.emplace_back(std::move(name), std::move(value));
  }
  return makeRef<HostNamedArguments>(std::move(named));
}

std::vector<std::string> unnamedArguments(const std::vector<std::string>& args) {
  std::vector<std::string> unnamed;
  for (const std::string& a : args)
    if (!isNamed(a)) unnamed.push_back(a);
  return unnamed;
}

}  // namespace vareru::vbs
