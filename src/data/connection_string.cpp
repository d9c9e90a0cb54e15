/*
 * Parses "key=value;" text into an ordered list of pairs that keeps duplicates, and writes it
 * back. get searches from the end, so later keys win, and set moves a key to the end.
 * providerKindOf, expandConnectionShorthand and maskPasswords build on this parsing. maskPasswords
 * scans raw text on its own, because the text may be a message rather than a connection string.
 */
#include "data/connection_string.h"

#include "core/text.h"

namespace vareru::data {

namespace {

// Only spaces and tabs are trimmed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && text::iequals(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

ConnectionString::ConnectionString(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t eq = s.find('=', i);
    size_t semi = s.find(';', i);
    // A part without '=' is skipped; when no ';' follows it, parsing stops.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A part without '=' carries no setting; skip it.
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key(trim(s.substr(i, eq - i)));
    size_t v = eq + 1;
    while (v < s.size() && (s[v] == ' ' || s[v] == '\t')) ++v;
    std::string value;
    if (v < s.size() && (s[v] == '{' || s[v] == '"' || s[v] == '\'')) {
      // A wrapped value runs to its closing character; a doubled closer stands for itself.
      char close = s[v] == '{' ? '}' : s[v];
      size_t p = v + 1;
      while (p < s.size()) {
        if (s[p] == close) {
          if (p + 1 < s.size() && s[p + 1] == close) {
            value += close;
            p += 2;
            continue;
          }
          break;
        }
        value += s[p++];
      }
      // Text between the closer and the next ';' is dropped.
      size_t next = s.find(';', p);
      i = next == std::string_view::npos ? s.size() : next + 1;
    } else {
      size_t end = s.find(';', v);
      if (end == std::string_view::npos) end = s.size();
      // An unwrapped value runs to ';' or the end of the string and is trimmed at both ends.
      value = std::string(trim(s.substr(v, end - v)));
      i = end + 1;
    }
    // A part with an empty key, such as "=x", is dropped.
    if (!key.empty()) items_.emplace_back(std::move(key), std::move(value));
  }
}

std::optional<std::string> ConnectionString::get(std::string_view key) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (text::iequals(it->first, key)) return it->second;
  return std::nullopt;
}

std::optional<std::string> ConnectionString::getAny(std::initializer_list<std::string_view> keys) const {
  for (std::string_view k : keys)
    if (auto v = get(k)) return v;
  return std::nullopt;
}

// Removes every copy of the key, in any letter case, before appending it at the end.
void ConnectionString::set(std::string_view key, std::string_view value) {
  remove(key);
  items_.emplace_back(std::string(key), std::string(value));
}

void ConnectionString::remove(std::string_view key) {
  std::erase_if(items_, [&](const auto& kv) { return text::iequals(kv.first, key); });
}

std::string ConnectionString::text() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    out += k;
    out += '=';
    // A value is braced when it holds ';', '{' or '}' or has a space at either end, and each '}'
    // is doubled so the parser reads it back. "a;b" is written as "{a;b}".
    bool wrap = v.find_first_of(";{}") != std::string::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
    if (wrap) {
      out += '{';
      for (char c : v) {
        out += c;
        if (c == '}') out += '}';
      }
      out += '}';
    } else {
      out += v;
    }
    out += ';';
  }
  return out;
}

ProviderKind providerKindOf(const ConnectionString& cs) {
  // When Provider is set it alone decides: an unmatched provider is Unknown even if DSN is
  // present.
  if (auto p = cs.get("Provider")) {
    std::string prov = text::lower(*p);
    if (prov == "sqlite" || prov.starts_with("sqlite.")) return ProviderKind::SQLite;
    if (prov.starts_with("msdasql")) return ProviderKind::Odbc;
    if (prov.starts_with("microsoft.jet.oledb") || prov.starts_with("microsoft.ace.oledb")) return ProviderKind::Access;
    return ProviderKind::Unknown;
  }
  // Without Provider, any of DSN, Driver or FILEDSN means ODBC.
  if (cs.has("DSN") || cs.has("Driver") || cs.has("FILEDSN")) return ProviderKind::Odbc;
  return ProviderKind::Unknown;
}

std::string expandConnectionShorthand(std::string_view input) {
  std::string_view s = trim(input);
  if (s.find('=') != std::string_view::npos) return std::string(s);
  // At least one character must follow the prefix: "dsn:Sales" gives "DSN=Sales;".
  if (s.size() > 4 && text::iequals(s.substr(0, 4), "dsn:")) {
    ConnectionString cs;
    cs.set("DSN", s.substr(4));
    return cs.text();
  }
  auto withSource = [](std::string_view provider, std::string_view path) {
    ConnectionString cs;
    cs.set("Provider", provider);
    cs.set("Data Source", path);
    return cs.text();
  };
  // Suffixes are matched without case, so "shop.MDB" gives "Provider=Microsoft.Jet.OLEDB.4.0;Data
  // Source=shop.MDB;".
  if (endsWithNoCase(s, ".mdb")) return withSource("Microsoft.Jet.OLEDB.4.0", s);
  if (endsWithNoCase(s, ".accdb")) return withSource("Microsoft.ACE.OLEDB.12.0", s);
  if (endsWithNoCase(s, ".db") || endsWithNoCase(s, ".sqlite") || endsWithNoCase(s, ".sqlite3"))
    return withSource("SQLite", s);
  return std::string(s);
}

namespace {

// Whether the word just before an '=' names a password.
bool isPasswordKey(std::string_view key) {
  // "pwd" must match exactly, while the other words match as endings, so "DBPassword" counts.
  std::string k = text::lower(key);
  return k == "pwd" || k.ends_with("password") || k.ends_with("passwd");
}

}  // namespace

std::string maskPasswords(std::string_view s) {
  std::string out;
  size_t copied = 0;
  for (size_t eq = s.find('='); eq != std::string_view::npos; eq = s.find('=', eq + 1)) {
    // The key is the word before '=': it starts after the last ';', quote, brace, bracket or
    // line break, or after the last space once trailing spaces are skipped ("Jet OLEDB:Database
    // Password" keeps its inner spaces: only its last word is looked at).
    size_t end = eq;
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    size_t start = end;
    while (start > 0 && std::string_view(" \t;\"'{}()[]\r\n,").find(s[start - 1]) == std::string_view::npos) --start;
    // Only the word before '=' is tested; other settings are copied unchanged later.
    if (start == end || !isPasswordKey(s.substr(start, end - start))) continue;
    // The value: spaces, then a braced or quoted value to its closer, else up to ';' or the
    // end of the line.
    size_t v = eq + 1;
    while (v < s.size() && (s[v] == ' ' || s[v] == '\t')) ++v;
    size_t stop;
    if (v < s.size() && (s[v] == '{' || s[v] == '"' || s[v] == '\'')) {
      char close = s[v] == '{' ? '}' : s[v];
      stop = v + 1;
      while (stop < s.size()) {
        if (s[stop] == close) {
          if (stop + 1 < s.size() && s[stop + 1] == close) {
            stop += 2;
            continue;
          }
          ++stop;
          break;
        }
        ++stop;
      }
    } else {
      // An unwrapped value ends at ';' or a line break.
      stop = s.find_first_of(";\r\n", v);
      if (stop == std::string_view::npos) stop = s.size();
    }
    // The text is copied up to and including '=', then "****" replaces the value.
    out.append(s, copied, eq + 1 - copied);
    out += "****";
    copied = stop;
    // The search resumes past the value, so an '=' inside it is never read as a key:
    // "PWD=a=b;User=x" gives "PWD=****;User=x".
    eq = stop > eq ? stop - 1 : eq;
  }
  out.append(s, copied, std::string_view::npos);
  return out;
}

}  // namespace vareru::data
