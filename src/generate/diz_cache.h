#pragma once
// DIZCache: what the inputs of the last generation run looked like (last-modified time and size
// of the template package, each extension package, the user code, the control and language
// files and each compiled control script), so that the next run unpacks and compiles only what
// changed. It lives in cache.xml in the template's temp folder, is read when the object is
// made and written only by WriteCacheFile.
#include <cstdint>
#include <string>
#include <vector>

#include "core/member_table.h"

namespace vareru {

class DIZCache : public AutoClass<DIZCache> {
 public:
  // The cache of the template the last generation run used (its temp folder under the
  // documents folder); the folders are created when missing.
  DIZCache();
  // The cache file cache.xml in `tempFolder` (created when missing).
  explicit DIZCache(const std::string& tempFolder);
  static const MemberTable& members();

  // Sets the time and size of the entry of that group and key, appending one when missing.
  bool AddCache(const Variant& sGroup, const Variant& sKey, const Variant& dt, const Variant& size);
  // Removes the first entry of that group and key; false when there is none.
  bool DeleteCache(const Variant& sGroup, const Variant& sKey);
  // Removes every entry of the group; true when one was removed.
  bool DeleteCacheGroup(const Variant& sGroup);
  // Empties the list (the result is false, as callers have always seen it).
  bool DeleteAllCache();
  // 0 when the entry has this time and size, 1 when it differs, 2 when there is no entry.
  int16_t CheckCache(const Variant& sGroup, const Variant& sKey, const Variant& dt, const Variant& size);
  // The entry's time text, or the zero time (a date, not a text) when there is no entry.
  Variant GetCacheDate(const Variant& sGroup, const Variant& sKey);
  // Replaces the cache file with the list: a temporary file renamed into place, so a crash
  // leaves the previous cache whole. Raises when it cannot be written.
  void WriteCacheFile();

  struct Entry {
    std::string group, key, dateTime, size;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  const std::string& filePath() const { return file_; }

 private:
  void read();
  Entry* find(const std::string& group, const std::string& key);

  std::vector<Entry> entries_;
  std::string file_;
};

}  // namespace vareru
