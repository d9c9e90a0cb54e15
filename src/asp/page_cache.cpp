/*
 * get returns a cached program while each file it was built from still has the recorded time and
 * size on disk. Otherwise it parses and compiles the page again and stores the result with fresh
 * stamps.
 */
#include "asp/page_cache.h"

#include "asp/page_engine.h"

namespace vareru::asp {

namespace fs = std::filesystem;

std::vector<PageCache::Stamp> PageCache::stampsOf(const std::vector<fs::path>& files) {
  std::vector<Stamp> out;
  for (const fs::path& f : files) {
    std::error_code ec;
    Stamp s{f, fs::last_write_time(f, ec), 0};
    s.size = fs::file_size(f, ec);
    // A file that cannot be stat'ed gets the largest size value, which differs from any stamp
    // taken while it existed, so removing a file forces a rebuild.
    if (ec) s.size = static_cast<uintmax_t>(-1);
    out.push_back(std::move(s));
  }
  return out;
}

std::shared_ptr<const PageProgram> PageCache::get(const fs::path& file, bool codeOnly) {
  const std::string key = file.string();
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      std::vector<fs::path> paths;
      for (const Stamp& s : it->second.stamps) paths.push_back(s.path);
      if (stampsOf(paths) == it->second.stamps) return it->second.program;
    }
  }
  // Compiled outside the lock: other pages keep being served meanwhile.
  auto built = std::make_shared<PageProgram>(compilePage(parsePage(site_, file), codeOnly));
  compileScript(*built);
  std::shared_ptr<const PageProgram> program = std::move(built);
  Entry e{program, stampsOf(program->paths)};
  std::lock_guard lock(mutex_);
  // Two requests may compile the same page at the same time; the last one to finish replaces the
  // entry, and each returns its own program.
  entries_[key] = std::move(e);
  return program;
}

}  // namespace vareru::asp
