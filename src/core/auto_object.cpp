/*
 * Resolves members by name for C++ callers, exposes enumerators to scripts through four verbs, and
 * turns objects into plain values. Each convenience finds the id with requireMember, which raises
 * NotSupported for an unknown name, then calls invoke once with a single kind.
 */
#include "core/auto_object.h"

#include <vector>

#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru {

DispId AutoObject::requireMember(std::string_view name) const {
  DispId id = memberId(name);
  if (id == kDispUnknown) throw AutoError(err::NotSupported);
  return id;
}

Variant AutoObject::call(std::string_view name, std::initializer_list<Variant> args) {
  std::vector<Variant> a(args);
  return invoke(requireMember(name), kMethod | kGet, a);
}

Variant AutoObject::get(std::string_view name, std::initializer_list<Variant> args) {
  std::vector<Variant> a(args);
  return invoke(requireMember(name), kGet, a);
}

void AutoObject::let(std::string_view name, const Variant& value) { let(name, {}, value); }

// The assigned value goes after any index arguments, in the last slot, which is where invoke reads
// it for kLet.
void AutoObject::let(std::string_view name, std::initializer_list<Variant> args, const Variant& value) {
  std::vector<Variant> a(args);
  a.push_back(value);
  invoke(requireMember(name), kLet, a);
}

void AutoObject::set(std::string_view name, const Variant& value) {
  std::vector<Variant> a{value};
  invoke(requireMember(name), kSet, a);
}

// Pulls items one by one and drops them, stopping at the first failed next.
bool AutoEnumerator::skip(uint32_t n) {
  Variant v;
  for (uint32_t i = 0; i < n; ++i)
    if (!next(v)) return false;
  return true;
}

// out needs room for n items; the count falls below n when the items run out.
uint32_t AutoEnumerator::next(uint32_t n, Variant* out) {
  uint32_t k = 0;
  while (k < n && next(out[k])) ++k;
  return k;
}

// Enumerators are reachable from scripts as plain objects with the IEnumVARIANT verbs.
DispId AutoEnumerator::memberId(std::string_view name) const {
  // Next, Reset, Skip and Clone become ids 1 to 4, the numbers invoke switches on.
  static const char* const names[] = {"Next", "Reset", "Skip", "Clone"};
  for (int i = 0; i < 4; ++i)
    if (text::iequals(name, names[i])) return i + 1;
  return kDispUnknown;
}

Variant AutoEnumerator::invoke(DispId id, uint8_t, std::span<Variant> args) {
  switch (id) {
    case 1: {
      Variant v;
      // At the end, Next gives Empty instead of raising.
      if (!next(v)) return Variant();
      return v;
    }
    case 2: reset(); return Variant();
    case 3: {
      // Skip with no argument moves one item; a negative count raises InvalidProcedureCall.
      uint32_t n = 1;
      if (!args.empty()) {
        int32_t k = toLong(args[0]);
        if (k < 0) throw AutoError(err::InvalidProcedureCall);
        n = static_cast<uint32_t>(k);
      }
      return Variant(skip(n));
    }
    case 4: return Variant(Ref<AutoObject>(clone()));
    default: throw AutoError(err::NotSupported);
  }
}

bool ListEnumerator::next(Variant& out) {
  if (pos_ >= items_.size()) return false;
  out = items_[pos_++];
  return true;
}

Ref<AutoEnumerator> ListEnumerator::clone() {
  // The constructor takes the list by value, so the clone has its own copy and continues from the
  // same position.
  auto c = makeRef<ListEnumerator>(items_);
  c->pos_ = pos_;
  return c;
}

Variant valueOf(const Variant& v) {
  if (!v.isObject()) return v;
  AutoObject* o = v.objectValue();
  if (!o) throw AutoError(err::ObjectVariableNotSet);
  // Default members can themselves return objects (a collection item); follow a few levels.
  Variant cur = v;
  // Each round reads the default member with no arguments; an object still left after eight rounds
  // raises TypeMismatch.
  for (int depth = 0; depth < 8 && cur.isObject(); ++depth) {
    AutoObject* obj = cur.objectValue();
    if (!obj) throw AutoError(err::ObjectVariableNotSet);
    DispId id = obj->memberId("");
    if (id == kDispUnknown) throw AutoError(err::NotSupported);
    cur = obj->invoke(id, kGet, {});
  }
  if (cur.isObject()) throw AutoError(err::TypeMismatch);
  return cur;
}

}  // namespace vareru
