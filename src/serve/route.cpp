/*
 * Maps a still-encoded request path to a Route. A path without a leading slash, with a NUL, or
 * that is not UTF-8 after decoding is a bad request. Dot segments, paths the site folder does not
 * resolve, and anything that is neither a folder nor a regular file are not found. A folder named
 * without a trailing slash is redirected; otherwise its first existing default document is used. A
 * file becomes a Page when its extension is .asp in any case, a File when its type is known, and
 * otherwise stays NotFound.
 */
#include "serve/route.h"

#include "asp/web_text.h"
#include "core/text.h"
#include "serve/static_files.h"

namespace vareru::serve {

namespace fs = std::filesystem;

namespace {

bool isPage(const fs::path& p) { return text::iequals(p.extension().string(), ".asp"); }

// A segment starting with "." (".git", ".env", "..") is never served.
bool hasDotSegment(std::string_view path) {
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = path.size();
    // Both '/' and '\' separate segments, and the empty segments of "//" are skipped; "/a/.env"
    // and "/a/../b" are both caught.
    if (j > i && path[i] == '.') return true;
    i = j + 1;
  }
  return false;
}

Route fileRoute(const fs::path& file, std::string path) {
  Route r;
  r.path = std::move(path);
  r.file = file;
  if (isPage(file)) {
    r.kind = Route::Page;
  } else if (auto type = staticContentType(file)) {
    r.kind = Route::File;
    r.contentType = *type;
  }
  return r;
}

}  // namespace

Route routeRequest(const asp::SiteFolder& site, std::string_view rawPath, std::string_view rawQuery) {
  Route bad;
  bad.kind = Route::BadRequest;
  if (rawPath.empty() || rawPath[0] != '/') return bad;
  std::string path = asp::urlDecode(rawPath, false);
  if (path.find('\0') != std::string::npos || !text::isValidUtf8(path)) return bad;
  Route none;
  none.path = path;
  if (hasDotSegment(path)) return none;
  auto file = site.resolve(path);
  if (!file) return none;
  std::error_code ec;
  fs::file_status st = fs::status(*file, ec);
  if (ec) return none;
  if (fs::is_directory(st)) {
    if (path.back() != '/' && path.back() != '\\') {
      Route r;
      r.kind = Route::Redirect;
      r.path = path;
      // Built from the raw path and query, so "/docs?x=1" redirects to "/docs/?x=1".
      r.location = std::string(rawPath) + "/" + (rawQuery.empty() ? "" : "?" + std::string(rawQuery));
      return r;
    }
    // The first candidate that exists, in this order, is used.
    for (const char* name : {"default.asp", "index.asp", "index.html", "index.htm", "default.htm"}) {
      fs::path candidate = *file / name;
      if (fs::is_regular_file(candidate, ec)) return fileRoute(candidate, path + name);
    }
    return none;
  }
  if (!fs::is_regular_file(st)) return none;
  return fileRoute(*file, path);
}

}  // namespace vareru::serve
