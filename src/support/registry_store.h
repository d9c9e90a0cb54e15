#pragma once
// The registry store: the per-user and machine-wide registry branches kept as .reg text files
// (see registry_file.h for the form and support/paths.h for where they live).
//
// Reading parses a file once and keeps the tree until the file changes (device, inode, size
// and times), because a project reads hundreds of settings. Every write takes an exclusive
// lock on a lock file beside the store, re-reads the file, applies the one change and replaces
// the file atomically (temporary file in the same folder, fsync, rename), so a crash never
// leaves half a store and two processes writing at once never lose each other's changes. A
// file that cannot be parsed is an error naming file and line, and is never written over.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/registry_file.h"

namespace vareru::registry {

// Root keys by their handle numbers. HKEY_CLASSES_ROOT is the Software\Classes key of the
// machine branch, the part of that view which is machine-wide.
enum class Root : uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
};
std::optional<Root> rootFromHandle(int32_t handle);

class RegistryStore {
 public:
  RegistryStore();
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Reading: nothing when the key or value does not exist. Throws RegistryError (Damaged,
  // Unreadable) when the store file cannot be read.
  std::optional<RegValue> value(Root root, std::string_view key, std::string_view name);
  bool keyExists(Root root, std::string_view key);
  // Names of the key's values and of its direct subkeys, in stored order; nothing when the key
  // does not exist.
  std::optional<std::vector<std::string>> valueNames(Root root, std::string_view key);
  std::optional<std::vector<std::string>> subkeyNames(Root root, std::string_view key);

  // Writing: each call is one locked, atomic replacement of the store file (none at all when
  // nothing changes). Throws RegistryError (WriteFailed, BadName, Damaged, Unreadable).
  void createKey(Root root, std::string_view key);
  // Creates the key as needed.
  void setValue(Root root, std::string_view key, std::string_view name, RegValue value);
  // False when the value or key was not there. A root key cannot be deleted.
  bool deleteValue(Root root, std::string_view key, std::string_view name);
  bool deleteKey(Root root, std::string_view key);  // with everything below it

  // The file that holds a root's keys.
  static std::filesystem::path fileOf(Root root);

  // Batches: between beginBatch and the matching endBatch, writes change the store as every
  // reader of this object sees it but reach the files only at endBatch, one locked atomic
  // replacement per file. Saving a whole set of settings then costs one disk write instead
  // of one per value. Changes another process makes meanwhile are kept: the batch is replayed
  // onto the file as it stands at endBatch. Batches nest; endBatch may throw RegistryError.
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  // Read sessions: between beginReads and the matching endReads, a file is looked at once, at
  // its first read, and later reads take the tree as it was then, without a stat each. One
  // operation (attaching a database reads a dozen defaults for each of thousands of fields)
  // then sees one consistent store; a change another process makes meanwhile is seen by the
  // next session or the next read outside one. Writes are unaffected: they still check the
  // file under its lock, and the comparison that may skip a write is made against the file
  // as it stands. Sessions nest.
  void beginReads();
  void endReads();

 private:
  struct Branch;
  struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
  };
  static FileId idOf(const struct stat& st);
  struct Cached {
    FileId id;
    std::unique_ptr<RegKey> tree;
    bool checkedThisSession = false;  // checked against the file in the open read session
  };

  static Branch branchOf(Root root, std::string_view key);
  // The branch file's tree, read again only when the file changed; in a read session, a file
  // checked once is not checked again unless `check` asks for it (writes do).
  RegKey& load(const Branch& b, bool check = false);
  RegKey& loadChecked(const Branch& b);
  const RegKey* findKey(const Branch& b, bool check = false);
  // The key, or null when it does not exist (or cannot, by its name).
  const RegKey* existingKey(Root root, std::string_view key);
  // A change to a store tree; true when it changed anything. Changes own what they need,
  // because a batch replays them later.
  using Change = std::function<bool(RegKey&)>;
  // Runs change on a freshly read tree under the file's lock and writes the result when
  // change returns true; inside a batch, applies it to the cached tree and keeps it for
  // endBatch. Returns what change returned.
  bool modify(const Branch& b, Change change);
  bool writeLocked(const Branch& b, const Change& change);

  std::map<std::string, Cached> cache_;
  int batchDepth_ = 0;
  int readsDepth_ = 0;
  // In a read session: the keys already looked up (null: not there), by root and key path, so
  // a setting read again does not resolve its file and path again. Forgotten whenever a tree
  // is read, replaced or changed.
  std::map<std::string, const RegKey*, std::less<>> sessionKeys_[3];
  std::map<std::string, const RegKey*, std::less<>>& sessionKeysOf(Root root);
  std::map<std::string, std::vector<Change>> pending_;  // by file, in order
  std::map<std::string, std::unique_ptr<Branch>> pendingBranches_;  // the file's branch
};

}  // namespace vareru::registry
