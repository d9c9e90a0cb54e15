/*
 * Maps virtual paths to files below a canonical root. resolve first reduces the segments as text,
 * then joins them to the root, canonicalises the result (which follows symbolic links) and checks
 * with contains that it is still below the root. resolveFrom only builds the joined virtual path
 * and calls resolve. rootText_ caches the root as text for the prefix tests in contains and
 * virtualPathOf.
 */
#include "asp/site_folder.h"

#include <vector>

namespace vareru::asp {

namespace fs = std::filesystem;

// fs::canonical throws when the folder does not exist.
SiteFolder::SiteFolder(const fs::path& root) : root_(fs::canonical(root)), rootText_(root_.string()) {}

bool SiteFolder::contains(const fs::path& canonical) const {
  const std::string s = canonical.string();
  if (s.size() < rootText_.size() || s.compare(0, rootText_.size(), rootText_) != 0) return false;
  // The prefix must end at a separator, so root "/srv/site" does not contain "/srv/site2". A root
  // of "/" contains every absolute path.
  return s.size() == rootText_.size() || s[rootText_.size()] == '/' || rootText_ == "/";
}

std::optional<fs::path> SiteFolder::resolve(std::string_view virtualPath) const {
  // The segments are resolved here, before the file system sees them: ".." can then never
  // climb above the root, whatever the folders on the way are.
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The <= lets the text after the last separator form a final segment; an empty one is skipped.
  // "/a/../b" gives segments "", "a", "..", "b" and leaves only "b".
  while (i <= virtualPath.size()) {
    size_t j = virtualPath.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = virtualPath.size();
    std::string_view seg = virtualPath.substr(i, j - i);
    if (seg.find('\0') != std::string_view::npos) return std::nullopt;
    if (seg == "..") {
      // A ".." with nothing left to pop, as in "/../x", would climb above the root, so it maps to
      // nothing.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  fs::path p = root_;
  for (std::string_view seg : parts) p /= fs::path(std::string(seg));
  // Symbolic links may still point elsewhere: the resolved path must stay inside.
  std::error_code ec;
  // weakly_canonical also accepts a tail that does not exist yet; any error maps to nothing.
  fs::path real = fs::weakly_canonical(p, ec);
  if (ec || !contains(real)) return std::nullopt;
  return real;
}

std::optional<fs::path> SiteFolder::resolveFrom(std::string_view baseFolder, std::string_view path) const {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return resolve(path);
  std::string joined(baseFolder);
  if (joined.empty() || (joined.back() != '/' && joined.back() != '\\')) joined += '/';
  joined += path;
  return resolve(joined);
}

std::string SiteFolder::virtualPathOf(const fs::path& file) const {
  std::string s = file.string();
  if (!contains(file)) return s;
  // With root "/", the whole path is already virtual.
  std::string rest = s.substr(rootText_ == "/" ? 0 : rootText_.size());
  return rest.empty() ? "/" : rest;
}

std::string virtualFolderOf(std::string_view virtualPath) {
  size_t slash = virtualPath.find_last_of("/\\");
  // A path with no separator is in the root folder.
  if (slash == std::string_view::npos) return "/";
  return std::string(virtualPath.substr(0, slash + 1));
}

}  // namespace vareru::asp
