// Sessions in a database table, so that several server processes share them:
//
//   vareru_sessions(token VARCHAR(64) PRIMARY KEY, expires BIGINT, data TEXT)
//
// The session's values travel as hex text, which every database stores the same way. One
// connection serves the store; requests take turns on it.
#include <filesystem>
#include <fstream>
#include <mutex>

#include "asp/session_store.h"
#include "core/variant_convert.h"
#include "data/connection_string.h"
#include "data/provider.h"

namespace vareru::asp {

namespace {

std::string toHex(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string fromHex(std::string_view s) {
  auto v = [](char c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
  std::string out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += static_cast<char>(v(s[i]) * 16 + v(s[i + 1]));
  return out;
}

class DatabaseStore : public SessionStore {
 public:
  explicit DatabaseStore(const std::string& connectionString) {
    // A SQLite store that does not exist yet starts as an empty file (an empty database).
    data::ConnectionString cs(connectionString);
    if (data::providerKindOf(cs) == data::ProviderKind::SQLite) {
      auto path = cs.getAny({"Data Source", "Database", "DBQ"});
      std::error_code ec;
      if (path && !path->empty() && !path->starts_with("file:") && !std::filesystem::exists(*path, ec))
        std::ofstream(*path, std::ios::app);
    }
    conn_ = data::openProvider(connectionString, {});
    conn_->execute(
        "CREATE TABLE IF NOT EXISTS vareru_sessions (token VARCHAR(64) PRIMARY KEY, expires BIGINT NOT NULL, "
        "data TEXT NOT NULL)",
        30);
  }

  std::optional<SessionRecord> load(const std::string& token, int64_t now) override {
    std::lock_guard lock(mutex_);
    data::BoundValue p[] = {{Variant(token)}, {Variant(static_cast<double>(now))}};
    auto rows = conn_->executeBound("SELECT expires, data FROM vareru_sessions WHERE token = ? AND expires >= ?", p, 30);
    std::vector<Variant> row;
    if (!rows->fetch(row)) return std::nullopt;
    std::optional<SessionRecord> r =
        SessionRecord::decode(token, static_cast<int64_t>(toDouble(row[0])), fromHex(toString(row[1])));
    while (rows->fetch(row)) {}
    return r;
  }

  void save(const SessionRecord& record, bool created) override {
    std::lock_guard lock(mutex_);
    std::string data = toHex(record.encode());
    if (created) {
      data::BoundValue insert[] = {{Variant(record.token)}, {Variant(static_cast<double>(record.expires))}, {Variant(data)}};
      conn_->executeBound("INSERT INTO vareru_sessions (token, expires, data) VALUES (?, ?, ?)", insert, 30);
      return;
    }
    // No row (the session was abandoned or expired meanwhile): nothing is written. Whether
    // the row counts as affected when nothing changed differs between servers (MariaDB says
    // no), which no longer matters here.
    data::BoundValue update[] = {{Variant(static_cast<double>(record.expires))}, {Variant(data)}, {Variant(record.token)}};
    conn_->executeBound("UPDATE vareru_sessions SET expires = ?, data = ? WHERE token = ?", update, 30);
  }

  void remove(const std::string& token) override {
    std::lock_guard lock(mutex_);
    data::BoundValue p[] = {{Variant(token)}};
    conn_->executeBound("DELETE FROM vareru_sessions WHERE token = ?", p, 30);
  }

  std::vector<SessionRecord> takeExpired(int64_t now) override {
    std::lock_guard lock(mutex_);
    std::vector<SessionRecord> found;
    {
      data::BoundValue p[] = {{Variant(static_cast<double>(now))}};
      auto rows = conn_->executeBound("SELECT token, expires, data FROM vareru_sessions WHERE expires < ?", p, 30);
      std::vector<Variant> row;
      while (rows->fetch(row)) {
        try {
          found.push_back(SessionRecord::decode(toString(row[0]), static_cast<int64_t>(toDouble(row[1])),
                                                fromHex(toString(row[2]))));
        } catch (const AutoError&) {
          // A damaged row cannot run Session_OnEnd; it is still removed below.
          SessionRecord damaged;
          damaged.token = toString(row[0]);
          found.push_back(std::move(damaged));
        }
      }
    }
    // Another server may take the same session at the same moment: the one whose delete
    // removes the row owns it.
    std::vector<SessionRecord> out;
    for (auto& r : found) {
      data::BoundValue p[] = {{Variant(r.token)}, {Variant(static_cast<double>(now))}};
      conn_->executeBound("DELETE FROM vareru_sessions WHERE token = ? AND expires < ?", p, 30);
      if (conn_->rowsAffected() == 1 && r.id != 0) out.push_back(std::move(r));
    }
    return out;
  }

  bool shared() const override { return true; }

  size_t count() override {
    std::lock_guard lock(mutex_);
    auto rows = conn_->execute("SELECT COUNT(*) FROM vareru_sessions", 30);
    std::vector<Variant> row;
    size_t n = rows->fetch(row) ? static_cast<size_t>(toDouble(row[0])) : 0;
    while (rows->fetch(row)) {}
    return n;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<data::ProviderConnection> conn_;
};

}  // namespace

std::unique_ptr<SessionStore> makeDatabaseSessionStore(const std::string& connectionString) {
  return std::make_unique<DatabaseStore>(connectionString);
}

}  // namespace vareru::asp
