/*
 * Implements the collections behind the Request object. RequestCollection keeps names in arrival
 * order, with an index for lookups by name, and Item hands out a StringList holding one name's
 * values. RequestCookies splits the Cookie header into RequestCookie objects, each of which may
 * hold its own key=value pairs. Items are reached by a 1-based number or by name: a number out of
 * range raises Subscript out of range, while an absent name yields an empty object. Each class
 * publishes Item as its default member through a static MemberTable.
 */
#include "asp/request_collections.h"

#include "asp/web_text.h"
#include "core/variant_convert.h"

namespace vareru::asp {

namespace {

// A position from 1 into a list of `count`; raises "Subscript out of range" otherwise.
size_t position(const Variant& index, size_t count) {
  // With 3 items, an index of 3 maps to 2, while 0 or 4 raises.
  int32_t i = toLong(index);
  if (i < 1 || static_cast<size_t>(i) > count) throw AutoError(err::SubscriptOutOfRange);
  return static_cast<size_t>(i - 1);
}

// A numeric key selects an item by position; any other key is looked up by name.
bool isNumberIndex(const Variant& v) { return v.isNumeric(); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// ---- StringList

Variant StringList::Item(const Variant& index) const {
  if (index.isMissing()) {
    // Without an index, all values are joined with ", ", so "a" and "b" give "a, b". A list that
    // is not present_ gives Empty instead of "".
    if (!present_) return Variant();
    std::string joined;
    for (size_t i = 0; i < values_.size(); ++i) {
      if (i) joined += ", ";
      joined += values_[i];
    }
    return Variant(std::move(joined));
  }
  return Variant(values_[position(valueOf(index), values_.size())]);
}

Ref<AutoEnumerator> StringList::newEnum() {
  std::vector<Variant> items(values_.begin(), values_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

const MemberTable& StringList::members() {
  static const MemberTable t("IStringList", {
      method("Item", &StringList::Item, {Variant::missing()}).asDefault(),
      prop("Count", &StringList::Count),
  });
  return t;
}

// ---- RequestCollection

void RequestCollection::add(const std::string& name, std::string value) {
  // A repeated name appends to the first entry's list, so "a=1&a=2" gives one name with two
  // values, and Count counts that name once.
  auto it = index_.find(name);
  if (it == index_.end()) {
    index_.emplace(name, items_.size());
    items_.push_back({name, {std::move(value)}});
  } else {
    items_[it->second].second.push_back(std::move(value));
  }
}

void RequestCollection::parseEncoded(std::string_view data, char separator, int32_t codePage) {
  size_t i = 0;
  // The loop runs while i <= size so the pair after the last separator is read. Empty pairs, as in
  // "a=1&&b=2" or a trailing separator, are skipped. A pair without '=' becomes a name with an
  // empty value.
  while (i <= data.size()) {
    size_t e = data.find(separator, i);
    if (e == std::string_view::npos) e = data.size();
    std::string_view pair = data.substr(i, e - i);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name = decodeRequestText(urlDecode(pair.substr(0, eq), true), codePage);
      std::string value =
          eq == std::string_view::npos ? std::string() : decodeRequestText(urlDecode(pair.substr(eq + 1), true), codePage);
      add(name, std::move(value));
    }
    i = e + 1;
  }
}

const std::vector<std::string>* RequestCollection::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

Variant RequestCollection::Item(const Variant& key) const {
  // With no key, raw_ is returned as it is.
  if (key.isMissing()) return Variant(raw_);
  Variant k = valueOf(key);
  if (isNumberIndex(k)) return Variant(makeRef<StringList>(items_[position(k, items_.size())].second));
  if (const auto* values = find(toString(k))) return Variant(makeRef<StringList>(*values));
  // A name that was not sent is, as in IIS, a list without values: its Count is 0 (pages ask
  // Request.Form("x").Count), and its value is Empty, so IsEmpty(Request.Form("x")) tells it
  // apart from "".
  return Variant(makeRef<StringList>());
}

std::string RequestCollection::Key(const Variant& index) const { return items_[position(index, items_.size())].first; }

Ref<AutoEnumerator> RequestCollection::newEnum() {
  std::vector<Variant> names;
  for (const auto& it : items_) names.emplace_back(it.first);
  return makeRef<ListEnumerator>(std::move(names));
}

const MemberTable& RequestCollection::members() {
  static const MemberTable t("IRequestDictionary", {
      method("Item", &RequestCollection::Item, {Variant::missing()}).asDefault(),
      prop("Count", &RequestCollection::Count),
      prop("Key", &RequestCollection::Key),
  });
  return t;
}

// ---- cookies

RequestCookie::RequestCookie(std::string raw, int32_t codePage) {
  // Only a value containing '=' is split into keys on '&'. The whole value is decoded either way,
  // so "a=1&b=2" has keys a and b and the plain value "a=1&b=2".
  if (raw.find('=') != std::string::npos) keys_.parseEncoded(raw, '&', codePage);
  value_ = decodeRequestText(urlDecode(raw, true), codePage);
}

Variant RequestCookie::Item(const Variant& key) const {
  if (key.isMissing()) return Variant(value_);
  // A key returns its first value; an absent key gives "", not Empty.
  if (const auto* values = keys_.find(toString(valueOf(key)))) return Variant(values->front());
  return Variant(std::string());
}

const MemberTable& RequestCookie::members() {
  static const MemberTable t("IReadCookie", {
      method("Item", &RequestCookie::Item, {Variant::missing()}).asDefault(),
      prop("HasKeys", &RequestCookie::HasKeys),
      prop("Count", &RequestCookie::Count),
  });
  return t;
}

void RequestCookies::parseHeader(std::string_view header, int32_t codePage) {
  size_t i = 0;
  // Parts are split on ';' and trimmed. An empty part, or one that starts with '=', is skipped,
  // and a part without '=' is a cookie with an empty value. Names are decoded, while raw values
  // are kept as sent so Item without a key can rebuild the header.
  while (i <= header.size()) {
    size_t e = header.find(';', i);
    if (e == std::string_view::npos) e = header.size();
    std::string_view part = trimmed(header.substr(i, e - i));
    size_t eq = part.find('=');
    if (!part.empty() && eq != 0) {
      std::string name = decodeRequestText(urlDecode(part.substr(0, eq), true), codePage);
      std::string raw(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
      // The first cookie of a name wins: browsers send the most specific path first.
      if (!rawValue(name)) {
        names_.push_back(name);
        cookies_.push_back(makeRef<RequestCookie>(raw, codePage));
        raw_.push_back(std::move(raw));
      }
    }
    i = e + 1;
  }
}

const std::string* RequestCookies::rawValue(std::string_view name) const {
  // Names match ignoring case, so "ID" and "id" count as the same cookie.
  for (size_t i = 0; i < names_.size(); ++i)
    if (text::iequals(names_[i], name)) return &raw_[i];
  return nullptr;
}

Variant RequestCookies::Item(const Variant& key) const {
  if (key.isMissing()) {
    std::string all;
    // Rebuilds the header text from the kept cookies in order, for example "a=1; b=2".
    for (size_t i = 0; i < names_.size(); ++i) all += (i ? "; " : "") + names_[i] + "=" + raw_[i];
    return Variant(std::move(all));
  }
  Variant k = valueOf(key);
  if (isNumberIndex(k)) return Variant(cookies_[position(k, cookies_.size())]);
  std::string name = toString(k);
  for (size_t i = 0; i < names_.size(); ++i)
    if (text::iequals(names_[i], name)) return Variant(cookies_[i]);
  // An unknown name gives an empty cookie, so reading a key from it gives "" rather than raising
  // an error.
  return Variant(makeRef<RequestCookie>());
}

std::string RequestCookies::Key(const Variant& index) const { return names_[position(index, names_.size())]; }

Ref<AutoEnumerator> RequestCookies::newEnum() {
  std::vector<Variant> names(names_.begin(), names_.end());
  return makeRef<ListEnumerator>(std::move(names));
}

const MemberTable& RequestCookies::members() {
  static const MemberTable t("IRequestDictionary", {
      method("Item", &RequestCookies::Item, {Variant::missing()}).asDefault(),
      prop("Count", &RequestCookies::Count),
      prop("Key", &RequestCookies::Key),
  });
  return t;
}

}  // namespace vareru::asp
