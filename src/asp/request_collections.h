#pragma once
// The collections of the Request object. QueryString, Form and ServerVariables map names to
// one or more values; an item is a StringList whose value joins them with ", " (and is Empty
// when the name was not sent). Cookies map names to cookies, which may hold keys of their own.
// Every collection has Count, Key, Item (the default member) and For Each over the names.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/member_table.h"

namespace vareru::asp {

class StringList : public AutoClass<StringList> {
 public:
  static const MemberTable& members();
  StringList() = default;
  explicit StringList(std::vector<std::string> values) : values_(std::move(values)), present_(true) {}
  // No index: the values joined by ", " (Empty when the name was not sent); else the value at
  // a position from 1.
  Variant Item(const Variant& index) const;
  int32_t Count() const { return static_cast<int32_t>(values_.size()); }
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<std::string> values_;
  bool present_ = false;
};

class RequestCollection : public AutoClass<RequestCollection> {
 public:
  static const MemberTable& members();
  // `raw` is what the collection gives without an index (the query string, the body).
  explicit RequestCollection(std::string raw = "") : raw_(std::move(raw)) {}
  void add(const std::string& name, std::string value);
  // Name=value pairs separated by `separator`, percent-decoded, as text in the code page.
  void parseEncoded(std::string_view data, char separator, int32_t codePage);

  Variant Item(const Variant& key) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  std::string Key(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override;
  // C++ side: the values of a name; null when not sent.
  const std::vector<std::string>* find(std::string_view name) const;

 private:
  std::string raw_;
  std::vector<std::pair<std::string, std::vector<std::string>>> items_;
  std::unordered_map<std::string, size_t, text::IHash, text::IEqual> index_;
};

// A cookie the browser sent: its value, or its keys ("a=1&b=2") when it has some.
class RequestCookie : public AutoClass<RequestCookie> {
 public:
  static const MemberTable& members();
  RequestCookie() = default;
  RequestCookie(std::string raw, int32_t codePage);
  Variant Item(const Variant& key) const;
  bool HasKeys() const { return keys_.Count() > 0; }
  int32_t Count() const { return keys_.Count(); }
  Ref<AutoEnumerator> newEnum() override { return keys_.newEnum(); }

 private:
  std::string value_;
  RequestCollection keys_;
};

class RequestCookies : public AutoClass<RequestCookies> {
 public:
  static const MemberTable& members();
  // Parses a Cookie header ("a=1; b=x=1&y=2").
  void parseHeader(std::string_view header, int32_t codePage);
  Variant Item(const Variant& key) const;
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  std::string Key(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override;
  // C++ side: the cookie's whole value; null when not sent.
  const std::string* rawValue(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> raw_;
  std::vector<Ref<RequestCookie>> cookies_;
};

}  // namespace vareru::asp
