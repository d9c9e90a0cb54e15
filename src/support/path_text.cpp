/*
 * Splits, joins and checks engine paths that may use either separator, and loads text files as
 * UTF-8. Each function that touches the disk goes through diskPath first, so a Windows-style path
 * still finds its file.
 */
#include "support/path_text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/text.h"

namespace vareru {

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string p(folder);
  // Example: ("a", "b") gives "a/b", ("a\", "b") keeps "a\b", and ("", "b") gives "b".
  if (!p.empty() && !isPathSeparator(p.back())) p.push_back('/');
  p.append(name);
  return p;
}

std::filesystem::path diskPath(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

std::string_view folderPart(std::string_view path) {
  const size_t i = path.find_last_of("/\\");
  return i == std::string_view::npos ? std::string_view() : path.substr(0, i + 1);
}

std::string_view fileNamePart(std::string_view path) {
  const size_t i = path.find_last_of("/\\");
  return i == std::string_view::npos ? path : path.substr(i + 1);
}

bool isExistingFile(std::string_view path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(diskPath(path), ec);
}

bool isExistingFolder(std::string_view path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(diskPath(path), ec);
}

std::optional<std::string> readTextFile(std::string_view path) {
  if (!isExistingFile(path)) return std::nullopt;
  std::ifstream in(diskPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string s(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  // Any invalid sequence converts the whole file, so a file mixing UTF-8 and Windows-1252 bytes is
  // read entirely as Windows-1252.
  if (!text::isValidUtf8(s)) s = text::windows1252ToUtf8(s);
  return s;
}

}  // namespace vareru
