#pragma once
// Open database connections kept for reuse, by connection string. Opening a connection costs
// far more than most page queries (a file opened and its catalog read, or a network login),
// and pages open one per request. A connection is handed to one page at a time; Close gives it
// back. The pool belongs to the site; pages find it through the request's thread.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/provider.h"

namespace vareru::asp {

class ConnectionPool {
 public:
  // Idle connections kept per connection string.
  static constexpr size_t kMaxIdle = 16;
  // An idle connection older than this is closed instead of reused.
  static constexpr std::chrono::seconds kMaxIdleTime{120};

  // A connection for the string: an idle one, or a new one (raises data::ProviderError).
  std::shared_ptr<data::ProviderConnection> acquire(const std::string& connectionString, const data::OpenOptions& options);
  // Gives a connection back for reuse; `key` is keyOf() of what it was acquired with.
  void release(const std::string& key, std::shared_ptr<data::ProviderConnection> connection);
  // The credentials are part of what makes two connections interchangeable.
  static std::string keyOf(const std::string& connectionString, const data::OpenOptions& options);
  size_t idleCount();

 private:
  struct Idle {
    std::shared_ptr<data::ProviderConnection> connection;
    std::chrono::steady_clock::time_point since;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<Idle>> idle_;
};

// The pool of the site whose page runs on this thread; null outside a page.
ConnectionPool* currentConnectionPool();
// Sets the pool for the life of the object (PageRun).
class ConnectionPoolScope {
 public:
  explicit ConnectionPoolScope(ConnectionPool* pool);
  ~ConnectionPoolScope();
  ConnectionPoolScope(const ConnectionPoolScope&) = delete;
  ConnectionPoolScope& operator=(const ConnectionPoolScope&) = delete;

 private:
  ConnectionPool* saved_;
};

}  // namespace vareru::asp
