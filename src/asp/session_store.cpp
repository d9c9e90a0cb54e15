/*
 * Implements the in-memory session store, the byte form of a session record and the random token
 * and ID. MemoryStore keeps records by token in one hash map under one mutex, which every call
 * locks; load hands back a copy of the record. encode writes the four integers in host byte order,
 * followed by the values table; decode reads them back in the same order, with the token and
 * expiry supplied from outside the bytes.
 */
#include "asp/session_store.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "asp/secure_random.h"
#include "core/auto_error.h"

namespace vareru::asp {

namespace {

template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

template <class T>
T get(std::string_view s, size_t& i) {
  // Too few bytes left raises rather than reading past the end; i stays within s after each
  // successful read, so the subtraction cannot wrap.
  if (s.size() - i < sizeof(T)) throw AutoError(err::TypeMismatch, "Stored session data is damaged.", "Session");
  T v;
  std::memcpy(&v, s.data() + i, sizeof(T));
  i += sizeof(T);
  return v;
}

class MemoryStore : public SessionStore {
 public:
  std::optional<SessionRecord> load(const std::string& token, int64_t now) override {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    // A record past its expiry reads as missing but stays in the map until takeExpired removes it.
    if (it == sessions_.end() || it->second.expires < now) return std::nullopt;
    return it->second;
  }
  void save(const SessionRecord& record, bool created) override {
    std::lock_guard lock(mutex_);
    if (created) {
      sessions_[record.token] = record;
    } else if (auto it = sessions_.find(record.token); it != sessions_.end()) {
      it->second = record;
    }
  }
  void remove(const std::string& token) override {
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
  }
  std::vector<SessionRecord> takeExpired(int64_t now) override {
    std::lock_guard lock(mutex_);
    std::vector<SessionRecord> out;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (it->second.expires < now) {
        // The record is moved out before it is erased; erase returns the next iterator, so the
        // walk continues.
        out.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
    return out;
  }
  size_t count() override {
    std::lock_guard lock(mutex_);
    return sessions_.size();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, SessionRecord> sessions_;
};

}  // namespace

std::string SessionRecord::encode() const {
  std::string out;
  put(out, id);
  put(out, timeoutMinutes);
  put(out, codePage);
  put(out, lcid);
  out += values.encode();
  return out;
}

SessionRecord SessionRecord::decode(std::string token, int64_t expires, std::string_view bytes) {
  SessionRecord r;
  r.token = std::move(token);
  r.expires = expires;
  size_t i = 0;
  r.id = get<int32_t>(bytes, i);
  r.timeoutMinutes = get<int32_t>(bytes, i);
  r.codePage = get<int32_t>(bytes, i);
  r.lcid = get<int32_t>(bytes, i);
  r.values = ValueTable::decode(bytes.substr(i));
  return r;
}

std::unique_ptr<SessionStore> makeMemorySessionStore() { return std::make_unique<MemoryStore>(); }

std::string newSessionToken() {
  unsigned char b[16];
  secureRandom(b, sizeof b);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) {
    // High nibble first, in lower case: byte 0xA7 gives "a7", so 16 bytes give 32 characters.
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

int32_t newSessionId() {
  uint32_t v;
  secureRandom(&v, sizeof v);
  // Masking the sign bit keeps the value non-negative and OR 1 makes it odd, so it is never zero:
  // random 0x80000000 gives 1.
  return static_cast<int32_t>(v & 0x7fffffff) | 1;
}

}  // namespace vareru::asp
