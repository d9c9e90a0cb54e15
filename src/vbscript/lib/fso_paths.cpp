/*
 * Turns script paths into disk paths, splits them as text, matches wildcard names, maps disk
 * errors to the language's errors and converts file times to date serials. The text functions
 * share trimmed and lastSeparator, so they ignore trailing separators and split on either
 * separator. Only diskPath, and absolute through it, rewrite "\" to "/".
 */
#include "vbscript/lib/fso_paths.h"

#include <cerrno>
#include <ctime>

#include "core/auto_error.h"
#include "core/date_time.h"
#include "core/text.h"

namespace vareru::vbs::fso {

fs::path diskPath(std::string_view scriptPath) {
  // An empty path is an invalid call and is not taken as the current directory.
  if (scriptPath.empty()) throw AutoError(err::InvalidProcedureCall);
  std::string p(scriptPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  return fs::path(p);
}

std::string absolute(std::string_view scriptPath) {
  std::error_code ec;
  fs::path p = fs::absolute(diskPath(scriptPath), ec);
  if (ec) raise(ec, err::PathNotFound);
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

namespace {

// The path without trailing separators (a lone root stays).
std::string_view trimmed(std::string_view p) {
  while (p.size() > 1 && isSeparator(p.back())) p.remove_suffix(1);
  return p;
}

size_t lastSeparator(std::string_view p) {
  for (size_t i = p.size(); i > 0; --i)
    if (isSeparator(p[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string fileName(std::string_view path) {
  std::string_view p = trimmed(path);
  // A lone root has no name, so "/" and "\" give an empty string.
  if (p.size() == 1 && isSeparator(p[0])) return std::string();
  size_t s = lastSeparator(p);
  // Example: "a\b\" trims to "a\b", the last separator is at index 1, and the result is "b".
  return std::string(s == std::string_view::npos ? p : p.substr(s + 1));
}

std::string parentFolderName(std::string_view path) {
  std::string_view p = trimmed(path);
  size_t s = lastSeparator(p);
  // A name with no separator, or the root itself, has no parent.
  if (s == std::string_view::npos || p.size() == 1) return std::string();
  // Example: "a//b" gives "a/" here and the loop below trims it to "a"; "/x" gives an empty
  // parent, so the root "/" is returned.
  std::string_view parent = p.substr(0, s);
  while (parent.size() > 1 && isSeparator(parent.back())) parent.remove_suffix(1);
  if (parent.empty()) return std::string(p.substr(0, 1));  // the root
  return std::string(parent);
}

std::string baseName(std::string_view path) {
  std::string name = fileName(path);
  size_t dot = name.rfind('.');
  // The last dot splits the name: "x.tar.gz" gives "x.tar" and extension "gz", while ".profile"
  // gives an empty base name.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionName(std::string_view path) {
  std::string name = fileName(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string buildPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (name.empty()) return std::string(folder);
  bool folderEnds = isSeparator(folder.back());
  bool nameStarts = isSeparator(name.front());
  // Example: "a/" with "/b" gives "a/b"; "C:\x" with "y" gives "C:\x\y" because the folder's own
  // last separator is reused.
  if (folderEnds && nameStarts) name.remove_prefix(1);
  if (folderEnds || nameStarts) return std::string(folder) + std::string(name);
  size_t s = lastSeparator(folder);
  char sep = s == std::string_view::npos ? '/' : folder[s];
  return std::string(folder) + sep + std::string(name);
}

bool hasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // Both strings are lowered, then converted to code points, so case is ignored and "?" matches
  // one character rather than one byte.
  std::u32string p = text::toU32(text::lower(pattern)), n = text::toU32(text::lower(name));
  // Greedy matching with one backtrack point for the last "*": linear in practice.
  size_t pi = 0, ni = 0, star = std::u32string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u32string::npos) {
      // After a mismatch the last "*" takes one more character of the name and matching retries
      // just after it. Example: pattern "*b" with name "abb" fails at the pattern's end at index
      // 2, backtracks so the star covers "ab", then matches the final "b".
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  // Trailing stars match an empty rest, so "a*" matches "a".
  return pi == p.size();
}

void raise(const std::error_code& ec, int32_t missing) {
  // ENOENT uses the caller's number because only the caller knows whether a file or a folder was
  // expected; unlisted errors become PathFileAccessError.
  switch (ec.value()) {
    case ENOENT: throw AutoError(missing);
    case ENOTDIR: throw AutoError(err::PathNotFound);
    case EEXIST: case ENOTEMPTY: throw AutoError(err::FileAlreadyExists);
    case EACCES: case EPERM: case EROFS: case EBUSY: case ETXTBSY: throw AutoError(err::PermissionDenied);
    case ENOSPC: throw AutoError(err::DiskFull);
    default: throw AutoError(err::PathFileAccessError);
  }
}

double localSerial(std::time_t t) {
  std::tm tm{};
  // localtime_r applies the local time zone; tm counts years from 1900 and months from 0, hence
  // the offsets below.
  localtime_r(&t, &tm);
  return datetime::combine(datetime::serialFromDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                           datetime::serialFromTime(tm.tm_hour, tm.tm_min, tm.tm_sec));
}

}  // namespace vareru::vbs::fso
