/*
 * Keeps idle provider connections in lists keyed by connection string and credentials. acquire
 * takes the most recently released connection that has not been idle too long, or else opens a new
 * one; release puts a connection back only when the caller holds the last reference and the list
 * has room. One mutex guards the lists. Pages reach the pool through a thread-local pointer that
 * ConnectionPoolScope sets and restores.
 */
#include "asp/ado/connection_pool.h"

namespace vareru::asp {

namespace {
thread_local ConnectionPool* tCurrentPool = nullptr;
}

ConnectionPool* currentConnectionPool() { return tCurrentPool; }

// Saves the previous pointer so that a nested scope restores the outer pool when it ends.
ConnectionPoolScope::ConnectionPoolScope(ConnectionPool* pool) : saved_(tCurrentPool) { tCurrentPool = pool; }
ConnectionPoolScope::~ConnectionPoolScope() { tCurrentPool = saved_; }

std::shared_ptr<data::ProviderConnection> ConnectionPool::acquire(const std::string& cs, const data::OpenOptions& options) {
  std::string key = keyOf(cs, options);
  std::shared_ptr<data::ProviderConnection> stale;
  {
    std::lock_guard g(mutex_);
    auto it = idle_.find(key);
    auto now = std::chrono::steady_clock::now();
    while (it != idle_.end() && !it->second.empty()) {
      Idle i = std::move(it->second.back());
      it->second.pop_back();
      // Newest first: a connection released 119 seconds ago is reused, while one released 121
      // seconds ago is dropped and the search goes on.
      if (now - i.since < kMaxIdleTime) return i.connection;
      stale = std::move(i.connection);  // closed outside the lock, when it goes
    }
  }
  // Opened outside the lock, so a slow connect does not block other threads.
  return data::openProvider(cs, options);
}

std::string ConnectionPool::keyOf(const std::string& cs, const data::OpenOptions& options) {
  // The NUL separators keep the fields apart: string "ab" with user "c" and string "a" with user
  // "bc" get different keys.
  return cs + '\0' + options.user + '\0' + options.password;
}

void ConnectionPool::release(const std::string& key, std::shared_ptr<data::ProviderConnection> connection) {
  if (!connection) return;
  // Only a connection nobody else holds (no recordset still reading from it) is reused.
  if (connection.use_count() > 1) return;
  std::lock_guard g(mutex_);
  auto& list = idle_[key];
  // Once a key already has kMaxIdle connections, the returned one is not kept.
  if (list.size() < kMaxIdle) list.push_back({std::move(connection), std::chrono::steady_clock::now()});
}

size_t ConnectionPool::idleCount() {
  std::lock_guard g(mutex_);
  size_t n = 0;
  for (auto& [k, v] : idle_) n += v.size();
  return n;
}

}  // namespace vareru::asp
