#include "support/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/atomic_file.h"
#include "support/paths.h"
#include "support/resources.h"
#include "support/unique_fd.h"

namespace vareru::registry {

namespace fs = std::filesystem;

std::optional<Root> rootFromHandle(int32_t handle) {
  switch (static_cast<uint32_t>(handle)) {
    case 0x80000000u: return Root::ClassesRoot;
    case 0x80000001u: return Root::CurrentUser;
    case 0x80000002u: return Root::LocalMachine;
    default: return std::nullopt;
  }
}

struct RegistryStore::Branch {
  fs::path file;
  std::string rootName;
  bool embeddedFallback = false;
  bool privateFile = false;  // the user's branch is readable by its owner only
  std::vector<std::string> names;  // key path below the root
};

namespace {

std::string errnoText(int e) { return std::strerror(e); }

[[noreturn]] void writeFailed(const std::string& what, int e) {
  throw RegistryError(RegistryError::WriteFailed, what + ": " + errnoText(e));
}

int64_t nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

RegistryStore::FileId RegistryStore::idOf(const struct stat& st) {
  return FileId{true, st.st_dev, st.st_ino, st.st_size, nanos(st.st_mtim), nanos(st.st_ctim)};
}

RegistryStore::RegistryStore() = default;
RegistryStore::~RegistryStore() = default;

fs::path RegistryStore::fileOf(Root root) {
  return root == Root::CurrentUser ? paths::userRegistryFile() : paths::machineRegistryFile().file;
}

RegistryStore::Branch RegistryStore::branchOf(Root root, std::string_view key) {
  Branch b;
  if (root == Root::CurrentUser) {
    b.file = paths::userRegistryFile();
    b.rootName = "HKEY_CURRENT_USER";
    b.privateFile = true;
  } else {
    paths::MachineStore m = paths::machineRegistryFile();
    b.file = m.file;
    b.embeddedFallback = m.embeddedFallback;
    b.rootName = "HKEY_LOCAL_MACHINE";
    if (root == Root::ClassesRoot) b.names = {"Software", "Classes"};
  }
  for (std::string& n : splitKeyPath(key)) b.names.push_back(std::move(n));
  return b;
}

void RegistryStore::beginReads() {
  if (readsDepth_++ > 0) return;
  for (auto& entry : cache_) entry.second.checkedThisSession = false;
  for (auto& keys : sessionKeys_) keys.clear();
}

void RegistryStore::endReads() {
  if (readsDepth_ == 0 || --readsDepth_ > 0) return;
  for (auto& entry : cache_) entry.second.checkedThisSession = false;
  for (auto& keys : sessionKeys_) keys.clear();
}

std::map<std::string, const RegKey*, std::less<>>& RegistryStore::sessionKeysOf(Root root) {
  switch (root) {
    case Root::ClassesRoot: return sessionKeys_[0];
    case Root::CurrentUser: return sessionKeys_[1];
    default: return sessionKeys_[2];
  }
}

RegKey& RegistryStore::load(const Branch& b, bool check) {
  if (readsDepth_ > 0 && !check) {
    auto it = cache_.find(b.file.string());
    if (it != cache_.end() && it->second.tree && it->second.checkedThisSession) return *it->second.tree;
  }
  RegKey& tree = loadChecked(b);
  // A failed read leaves no entry; a successful one does, and is trusted for the session.
  if (readsDepth_ > 0) cache_[b.file.string()].checkedThisSession = true;
  return tree;
}

RegKey& RegistryStore::loadChecked(const Branch& b) {
  // The tree may be read afresh or dropped below, and a write changes it after this.
  for (auto& keys : sessionKeys_) keys.clear();
  const std::string path = b.file.string();
  Cached& c = cache_[path];
  // The common case, an unchanged file, costs one stat.
  struct stat st {};
  if (c.tree && c.id.exists && ::stat(path.c_str(), &st) == 0 && c.id == idOf(st)) return *c.tree;
  FileId id;
  std::string content;
  // Without blocking: a FIFO put where the store belongs must not hang every read.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    int e = errno;
    if (e != ENOENT && e != ENOTDIR) {
      cache_.erase(path);
      throw RegistryError(RegistryError::Unreadable, path + ": " + errnoText(e));
    }
    if (c.tree && !c.id.exists) return *c.tree;
    if (b.embeddedFallback) content = std::string(resources::find("machine.reg").value_or(""));
  } else {
    if (::fstat(fd.get(), &st) != 0) {
      int e = errno;
      cache_.erase(path);
      throw RegistryError(RegistryError::Unreadable, path + ": " + errnoText(e));
    }
    if (!S_ISREG(st.st_mode)) {
      cache_.erase(path);
      throw RegistryError(RegistryError::Unreadable,
                          path + ": not a regular file (a folder, device, pipe or socket cannot hold the store)");
    }
    id = idOf(st);
    if (c.tree && c.id == id) return *c.tree;
    content.reserve(static_cast<size_t>(st.st_size));
    if (!readToEnd(fd.get(), content)) {
      int e = errno;
      cache_.erase(path);
      throw RegistryError(RegistryError::Unreadable, path + ": " + errnoText(e));
    }
  }
  try {
    c.tree = parseStore(content, b.rootName, path);
  } catch (...) {
    cache_.erase(path);
    throw;
  }
  c.id = id;
  // Another process changed the file during a batch: the batch's changes still stand.
  if (auto p = pending_.find(path); p != pending_.end())
    for (const Change& change : p->second) change(*c.tree);
  return *c.tree;
}

const RegKey* RegistryStore::findKey(const Branch& b, bool check) {
  const RegKey* key = &load(b, check);
  for (const std::string& n : b.names) {
    key = key->subkey(n);
    if (!key) return nullptr;
  }
  return key;
}

bool RegistryStore::modify(const Branch& b, Change change) {
  for (auto& keys : sessionKeys_) keys.clear();
  if (batchDepth_ == 0) return writeLocked(b, change);
  const std::string path = b.file.string();
  if (!change(load(b))) return false;
  pending_[path].push_back(std::move(change));
  if (!pendingBranches_.count(path)) pendingBranches_[path] = std::make_unique<Branch>(b);
  return true;
}

void RegistryStore::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  for (auto& keys : sessionKeys_) keys.clear();
  auto pending = std::move(pending_);
  auto branches = std::move(pendingBranches_);
  pending_.clear();
  pendingBranches_.clear();
  std::exception_ptr failure;
  for (auto& entry : pending) {
    // Named, not a structured binding: clang before 16 cannot capture those (fuzz builds).
    const auto& path = entry.first;
    auto& changes = entry.second;
    // The cached tree already holds the changes; read the file afresh and replay them on it.
    cache_.erase(path);
    try {
      writeLocked(*branches[path], [&changes](RegKey& tree) {
        bool any = false;
        for (const Change& change : changes) any = change(tree) || any;
        return any;
      });
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

bool RegistryStore::writeLocked(const Branch& b, const Change& change) {
  // The store kept elsewhere through a symbolic link stays linked: the lock and the
  // temporary files sit beside the file the link names.
  fs::path file;
  try {
    file = resolveWriteTarget(b.file);
  } catch (const FileWriteError& e) {
    throw RegistryError(RegistryError::WriteFailed, e.what());
  }
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw RegistryError(RegistryError::WriteFailed, "cannot create the folder " + dir.string() + ": " + ec.message());

  const std::string lockPath = file.string() + ".lock";
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, b.privateFile ? 0600 : 0644));
  if (lock.get() < 0) writeFailed("cannot open the lock file " + lockPath, errno);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) writeFailed("cannot lock " + lockPath, errno);
  }
  // Every writer holds this lock while its temporary file exists, so any found now belongs
  // to a writer that was killed before its rename.
  removeStaleTemporaries(file);

  // Under the lock the file on disk is the truth: re-read it if anyone else changed it.
  RegKey& tree = load(b, true);
  const std::string path = b.file.string();
  try {
    if (!change(tree)) return false;
    try {
      writeFileAtomically(file, formatStore(tree), {static_cast<mode_t>(b.privateFile ? 0600 : 0644)});
    } catch (const FileWriteError& e) {
      throw RegistryError(RegistryError::WriteFailed, e.what());
    }
    // The tree in the cache is now what the file holds.
    struct stat st {};
    Cached& c = cache_[path];
    if (::stat(path.c_str(), &st) == 0)
      c.id = idOf(st);
    else
      cache_.erase(path);
    return true;
  } catch (...) {
    // The cached tree holds a change the file does not; forget it.
    cache_.erase(path);
    throw;
  }
}

namespace {

// The key at names below tree, created where missing; added tells whether any was.
RegKey& createPath(RegKey& tree, const std::vector<std::string>& names, bool& added) {
  RegKey* k = &tree;
  for (const std::string& n : names) {
    if (!k->subkey(n)) added = true;
    k = &k->addSubkey(n);
  }
  return *k;
}

// The key at the first count names below tree, or null.
RegKey* findPath(RegKey& tree, const std::vector<std::string>& names, size_t count) {
  RegKey* k = &tree;
  for (size_t i = 0; i < count && k; ++i) k = k->subkey(names[i]);
  return k;
}

}  // namespace

const RegKey* RegistryStore::existingKey(Root root, std::string_view key) {
  if (readsDepth_ > 0) {
    auto& known = sessionKeysOf(root);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  const RegKey* found = nullptr;
  try {
    found = findKey(branchOf(root, key));
  } catch (const RegistryError& e) {
    if (e.kind() != RegistryError::BadName) throw;  // else no key of that name can exist
  }
  if (readsDepth_ > 0) sessionKeysOf(root).emplace(std::string(key), found);
  return found;
}

std::optional<RegValue> RegistryStore::value(Root root, std::string_view key, std::string_view name) {
  const RegKey* k = existingKey(root, key);
  const RegValue* v = k ? k->value(name) : nullptr;
  if (!v) return std::nullopt;
  return *v;
}

bool RegistryStore::keyExists(Root root, std::string_view key) { return existingKey(root, key) != nullptr; }

std::optional<std::vector<std::string>> RegistryStore::valueNames(Root root, std::string_view key) {
  const RegKey* k = existingKey(root, key);
  if (!k) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& v : k->values()) names.push_back(v.first);
  return names;
}

std::optional<std::vector<std::string>> RegistryStore::subkeyNames(Root root, std::string_view key) {
  const RegKey* k = existingKey(root, key);
  if (!k) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& sub : k->subkeys()) names.push_back(sub->name());
  return names;
}

void RegistryStore::createKey(Root root, std::string_view key) {
  Branch b = branchOf(root, key);
  if (findKey(b, true)) return;
  modify(b, [names = b.names](RegKey& tree) {
    bool added = false;
    createPath(tree, names, added);
    return added;
  });
}

void RegistryStore::setValue(Root root, std::string_view key, std::string_view name, RegValue value) {
  checkValueName(name);
  Branch b = branchOf(root, key);
  // Saving settings rewrites many values that have not changed; those cost no write at all.
  if (const RegKey* k = findKey(b, true)) {
    const RegValue* old = k->value(name);
    if (old && *old == value) return;
  }
  modify(b, [names = b.names, name = std::string(name), value = std::move(value)](RegKey& tree) {
    bool added = false;
    RegKey& k = createPath(tree, names, added);
    return k.setValue(name, value) || added;
  });
}

bool RegistryStore::deleteValue(Root root, std::string_view key, std::string_view name) {
  Branch b = branchOf(root, key);
  const RegKey* k = findKey(b, true);
  if (!k || !k->value(name)) return false;
  return modify(b, [names = b.names, name = std::string(name)](RegKey& tree) {
    RegKey* k = findPath(tree, names, names.size());
    return k && k->removeValue(name);
  });
}

bool RegistryStore::deleteKey(Root root, std::string_view key) {
  Branch b = branchOf(root, key);
  if (splitKeyPath(key).empty() || !findKey(b, true)) return false;
  return modify(b, [names = b.names](RegKey& tree) {
    RegKey* parent = findPath(tree, names, names.size() - 1);
    return parent && parent->removeSubkey(names.back());
  });
}

}  // namespace vareru::registry
