/*
 * Builds the names and locations of a generation run's output files. MakeOutputName assembles a
 * page's file name from the naming settings. ResolveOutputPath chooses the base folder
 * (ApplicationRoot for "~/" specs, Destination otherwise), appends the sub-folder through
 * WithTrailingSlash and creates it with CreateFolderPath. ShortenPath only formats a path for
 * display.
 */
#include "generate/output_paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "generate/work_folders.h"
#include "model/diz.h"

namespace vareru {

std::string WithTrailingSlash(std::string_view text) {
  std::string s(text::trimSpaces(text));
  if (!s.empty() && s.back() != '\\' && s.back() != '/') s += '/';
  return s;
}

std::string MakeOutputName(const DIZ& project, std::string_view base, std::string_view fieldVar,
                           std::string_view page, std::string_view ext) {
  std::string name(base);
  if (!fieldVar.empty()) {
    name += '_';
    // The first two characters of the field variable are dropped, and one of two or fewer
    // characters leaves only the "_". For example, base "cust" with fieldVar "x_name" gives
    // "cust_name".
    name += fieldVar.size() > 2 ? text::substr(fieldVar, 2) : std::string();
  }
  const std::string affix = project.OutputNameExt();
  const std::string type = text::lower(project.OutputNameType());
  if (type == "prefix") {
    name = affix + name + std::string(page);
  } else if (type == "infix") {
    // An empty name drops the affix, so the result never starts with it. With affix "_x" and page
    // "list", base "" gives "list" and base "cust" gives "cust_xlist".
    name = name.empty() ? std::string(page) : name + affix + std::string(page);
  } else if (type == "suffix") {
    name = name + std::string(page) + affix;
  } else {
    name += page;
  }
  name += '.';
  name += ext;
  if (project.OutputNameLCase()) name = text::lower(name);
  return name;
}

std::string ApplicationRoot(const DIZ& project) {
  std::string root(text::trimSpaces(project.AppRootFolder()));
  return root.empty() ? std::string(text::trimSpaces(project.Destination())) : root;
}

std::string ResolveOutputPath(const DIZ& project, std::string_view spec, std::string_view file, bool noCreate) {
  std::string base;
  std::string_view rel = spec;
  // Only a "~" followed at once by a separator selects the application root; "~x" is an ordinary
  // folder below Destination.
  if (spec.size() >= 2 && spec[0] == '~' && (spec[1] == '\\' || spec[1] == '/')) {
    base = WithTrailingSlash(ApplicationRoot(project));
    rel = spec.substr(2);
  } else {
    base = WithTrailingSlash(project.Destination());
  }
  std::string path = base;
  // An empty spec resolves to the base folder itself, which is not created.
  if (!rel.empty()) {
    path += WithTrailingSlash(rel);
    if (!noCreate) CreateFolderPath(path);
  }
  return path + std::string(file);
}

void CreateFolderPath(std::string_view path) {
  if (isExistingFolder(path)) return;
  std::error_code ec;
  std::filesystem::create_directories(diskPath(path), ec);
}

std::string ShortenPath(std::string_view path) {
  constexpr size_t kLimit = 55;
  const size_t length = text::length(path);
  if (length <= kLimit) return std::string(path);
  // Parts split at either separator; each part after the first keeps the separator before it,
  // so a path mixing "/" and "\" comes back with the separators it had.
  std::vector<std::string> parts;
  std::vector<char> seps;
  size_t start = 0;
  // The loop runs to path.size() inclusive so the text after the last separator becomes a part
  // too, giving one more part than separators.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      parts.emplace_back(path.substr(start, i - start));
      if (i < path.size()) seps.push_back(path[i]);
      start = i + 1;
    }
  }
  // A path without separators cannot be shortened and is returned whole, even over the limit.
  if (seps.empty()) return std::string(path);
  size_t removed = 0, stop = parts.size();
  // Middle parts are dropped from the second on, counting the separators between dropped parts,
  // until the rest plus "..." fits. If nothing fits, stop stays at parts.size() and only the first
  // part, its separator and "..." remain.
  for (size_t k = 1; k < parts.size(); ++k) {
    if (removed > 0) removed += 1;
    removed += text::length(parts[k]);
    if (length - removed + 3 <= kLimit) {
      stop = k;
      break;
    }
  }
  std::string out = parts[0] + seps[0] + "...";
  // seps[m - 1] is the separator that stood before part m, so the kept tail keeps its original
  // separators.
  for (size_t m = stop + 1; m < parts.size(); ++m) out += seps[m - 1] + parts[m];
  return out;
}

}  // namespace vareru
