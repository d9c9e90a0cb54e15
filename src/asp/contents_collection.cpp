/*
 * Implements the Contents collection, running every read or change of the ValueTable through the
 * owner's access function, so each step happens under whatever guard the owner supplies. A numeric
 * key addresses a position counted from 1, and any other key addresses a name. The two free
 * functions build the Session and Application members that forward to the Contents the given
 * function fetches from the owning object.
 */
#include "asp/contents_collection.h"

#include "core/variant_convert.h"

namespace vareru::asp {

namespace {

// Turns a 1-based numeric key into a 0-based index. Zero, negative values and anything past the
// size raise SubscriptOutOfRange, so with three values Item(3) reads index 2 and Item(4) fails.
size_t positionOf(const ValueTable& t, const Variant& key) {
  int32_t i = toLong(key);
  if (i < 1 || static_cast<size_t>(i) > t.size()) throw AutoError(err::SubscriptOutOfRange);
  return static_cast<size_t>(i - 1);
}

}  // namespace

Variant Contents::Item(const Variant& keyArg) {
  // The argument goes through valueOf before the isNumeric test, so the test looks at the value
  // itself.
  Variant key = valueOf(keyArg);
  Variant out;
  access_([&](ValueTable& t) { out = key.isNumeric() ? t.valueAt(positionOf(t, key)) : t.get(toString(key)); });
  return out;
}

void Contents::setItem(const Variant& keyArg, const Variant& value) {
  Variant key = valueOf(keyArg);
  access_([&](ValueTable& t) {
    if (key.isNumeric()) {
      size_t i = positionOf(t, key);
      // Writing by position takes the name stored at that position and writes through set by name;
      // where_ names the owner in any error that set raises.
      std::string name = t.nameAt(i);
      t.set(name, value, where_);
    } else {
      t.set(toString(key), value, where_);
    }
  });
}

int32_t Contents::Count() {
  int32_t n = 0;
  access_([&](ValueTable& t) { n = static_cast<int32_t>(t.size()); });
  return n;
}

std::string Contents::Key(const Variant& index) {
  std::string name;
  access_([&](ValueTable& t) { name = t.nameAt(positionOf(t, valueOf(index))); });
  return name;
}

void Contents::Remove(const Variant& keyArg) {
  Variant key = valueOf(keyArg);
  access_([&](ValueTable& t) {
    if (key.isNumeric()) t.removeAt(positionOf(t, key));
    else t.remove(toString(key));
  });
}

void Contents::RemoveAll() {
  access_([](ValueTable& t) { t.clear(); });
}

Ref<AutoEnumerator> Contents::newEnum() {
  std::vector<Variant> names;
  access_([&](ValueTable& t) {
    // Only the names are copied, inside the access call, and the enumerator walks that copy, so
    // changes made during For Each do not alter the loop.
    for (size_t i = 0; i < t.size(); ++i) names.emplace_back(t.nameAt(i));
  });
  return makeRef<ListEnumerator>(std::move(names));
}

const MemberTable& Contents::members() {
  static const MemberTable t("IVariantDictionary", {
      prop("Item", &Contents::Item, &Contents::setItem).asDefault(),
      prop("Count", &Contents::Count),
      prop("Key", &Contents::Key),
      method("Remove", &Contents::Remove),
      method("RemoveAll", &Contents::RemoveAll),
  });
  return t;
}

MemberDef contentsItemMember(Ref<Contents> (*contents)(AutoObject&)) {
  return raw(
             "Value",
             [contents](AutoObject& o, std::span<Variant> a) -> Variant {
               // One argument reads an item; the setter takes two, the key and the value. Any
               // other count raises WrongArgCount.
               if (a.size() != 1) throw AutoError(err::WrongArgCount);
               return contents(o)->Item(a[0]);
             },
             [contents](AutoObject& o, std::span<Variant> a) -> Variant {
               if (a.size() != 2) throw AutoError(err::WrongArgCount);
               contents(o)->setItem(a[0], a[1]);
               return Variant();
             })
      .asDefault();
}

MemberDef contentsMember(Ref<Contents> (*contents)(AutoObject&)) {
  return raw(
      "Contents",
      [contents](AutoObject& o, std::span<Variant> a) -> Variant {
        // With no argument the Contents object itself is returned, which is what
        // Session.Contents.Count reaches.
        if (a.empty()) return Variant(contents(o));
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        return contents(o)->Item(a[0]);
      },
      [contents](AutoObject& o, std::span<Variant> a) -> Variant {
        if (a.size() != 2) throw AutoError(err::WrongArgCount);
        contents(o)->setItem(a[0], a[1]);
        return Variant();
      });
}

}  // namespace vareru::asp
