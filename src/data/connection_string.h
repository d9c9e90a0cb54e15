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

// Turns what a user types on the command line into a connection string: a file ending in
// .db/.sqlite/.sqlite3 opens with SQLite, .mdb/.accdb with the Access provider, "dsn:NAME" an
// ODBC data source; anything holding '=' is taken as a connection string already.
std::string expandConnectionShorthand(std::string_view input);

}  // namespace vareru::data
