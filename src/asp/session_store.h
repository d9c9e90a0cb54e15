#pragma once
// Where sessions live between requests. In memory by default (one server process); in a
// database (SQLite or PostgreSQL, any ODBC source) when several server processes behind a load
// balancer must share them. A store is used from many request threads at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asp/value_table.h"

namespace vareru::asp {

struct SessionRecord {
  std::string token;         // the cookie value: random, unguessable
  int32_t id = 0;            // Session.SessionID
  int32_t timeoutMinutes = 20;
  int32_t codePage = 65001;
  int32_t lcid = 1033;
  int64_t expires = 0;       // seconds since 1970
  ValueTable values;

  // Everything but the token and expiry, as bytes.
  std::string encode() const;
  static SessionRecord decode(std::string token, int64_t expires, std::string_view bytes);
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // The session of a token if it exists and has not expired at `now`.
  virtual std::optional<SessionRecord> load(const std::string& token, int64_t now) = 0;
  // Stores a session at the end of a request. A session made by this request (`created`) is
  // added; any other is only updated, never added again: a request that ran alongside the one
  // that abandoned the session (or that outlived the session's time-out) must not bring it
  // back, or the token of a logged-out session would work again.
  virtual void save(const SessionRecord& record, bool created) = 0;
  virtual void remove(const std::string& token) = 0;
  // Removes the sessions that expired before `now` and hands them over (for Session_OnEnd);
  // with several servers on one store, each expired session goes to exactly one of them.
  virtual std::vector<SessionRecord> takeExpired(int64_t now) = 0;
  virtual size_t count() = 0;
  // Whether other server processes share the store (their sessions outlive this process).
  virtual bool shared() const { return false; }
};

std::unique_ptr<SessionStore> makeMemorySessionStore();
// A store in the database of a connection string; the table "vareru_sessions" is made when
// missing. Raises when the database cannot be opened.
std::unique_ptr<SessionStore> makeDatabaseSessionStore(const std::string& connectionString);

// A new session token: 128 random bits from the system's generator, as 32 hex digits.
std::string newSessionToken();
// A random positive session number.
int32_t newSessionId();

}  // namespace vareru::asp
