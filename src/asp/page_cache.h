#pragma once
// Compiled pages, kept until the page or one of its includes changes on disk. Every request
// checks the files' times and sizes (a few stat calls), so an edited page shows at once; the
// program itself is shared read-only by all request threads.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "asp/page_program.h"

namespace vareru::asp {

class PageCache {
 public:
  explicit PageCache(const SiteFolder& site) : site_(site) {}
  // The program of a page file; raises PageError for a page that cannot be read or parsed.
  // With codeOnly (global.asa) literal text is left out.
  std::shared_ptr<const PageProgram> get(const std::filesystem::path& file, bool codeOnly = false);

 private:
  struct Stamp {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    std::shared_ptr<const PageProgram> program;
    std::vector<Stamp> stamps;
  };
  static std::vector<Stamp> stampsOf(const std::vector<std::filesystem::path>& files);

  const SiteFolder& site_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace vareru::asp
