#pragma once
// Connection strings: "key=value;key=value", keys compared without regard to letter case,
// values optionally wrapped in {braces} (which may hold ';') or quotes. The provider is chosen
// from the string: SQLite files, ODBC data sources and drivers, Access files.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vareru::data {

class ConnectionString {
 public:
  ConnectionString() = default;
  explicit ConnectionString(std::string_view text);

  // The value of a key (the last one wins, as drivers read them); nothing when absent.
  std::optional<std::string> get(std::string_view key) const;
  // The first present key of several synonyms ("Data Source", "DBQ").
  std::optional<std::string> getAny(std::initializer_list<std::string_view> keys) const;
  bool has(std::string_view key) const { return get(key).has_value(); }
  void set(std::string_view key, std::string_view value);
  void remove(std::string_view key);
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

  // The string written back; values holding ';', '{' or surrounding spaces are braced.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

enum class ProviderKind { SQLite, Odbc, Access, Unknown };

// Which provider a connection string asks for: Provider=SQLite; dsn= / Driver= /
// Provider=MSDASQL; Provider=Microsoft.Jet.OLEDB.* / Microsoft.ACE.OLEDB.*.
ProviderKind providerKindOf(const ConnectionString& cs);

// The one rule for what a user gives as a connection, for every command and caller that takes
// one: a text holding '=' is a connection string and is used as it is, even when it ends in a
// file name ("Provider=SQLite;Data Source=shop.db"); otherwise a name ending in
// .db/.sqlite/.sqlite3 opens with SQLite, .mdb/.accdb with the Access provider, and
// "dsn:NAME" is an ODBC data source. Anything else is handed on as it is (and the provider
// says what is wrong with it).
std::string expandConnectionShorthand(std::string_view input);

// The text with the value of every password setting (PWD=, Password=, "Jet OLEDB:Database
// Password=", ...) replaced by "****". Works on connection strings and on any message that
// quotes one; every text that may hold a connection string is put through it before a user
// or a log sees it.
std::string maskPasswords(std::string_view text);

}  // namespace vareru::data
