/*
 * Supplies what static file replies need. staticContentType maps an extension to a type, and
 * parseHttpDate reads HTTP dates. staticReply works out the status, the headers, and the offset
 * and length to send from the file's stat and the request's conditional and range headers. The
 * caller then sends those bytes itself.
 */
#include "serve/static_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "asp/response_object.h"
#include "core/text.h"

namespace vareru::serve {

namespace fs = std::filesystem;

std::optional<std::string> staticContentType(const fs::path& file) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".json", "application/json"},
      {".map", "application/json"}, {".xml", "application/xml"}, {".xsl", "application/xml"},
      {".txt", "text/plain; charset=utf-8"}, {".csv", "text/csv; charset=utf-8"},
      {".svg", "image/svg+xml"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
      {".gif", "image/gif"}, {".webp", "image/webp"}, {".avif", "image/avif"}, {".ico", "image/x-icon"},
      {".bmp", "image/bmp"}, {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
      {".otf", "font/otf"}, {".eot", "application/vnd.ms-fontobject"}, {".pdf", "application/pdf"},
      {".mp3", "audio/mpeg"}, {".wav", "audio/wav"}, {".ogg", "audio/ogg"}, {".mp4", "video/mp4"},
      {".webm", "video/webm"},
  };
  // The extension is lowercased, so ".PNG" matches. A missing or unlisted extension gives nothing,
  // and route then leaves the file NotFound.
  std::string ext = text::lower(file.extension().string());
  for (const auto& [e, type] : kTypes)
    if (ext == e) return std::string(type);
  return std::nullopt;
}

std::optional<int64_t> parseHttpDate(std::string_view s) {
  std::tm tm{};
  std::string t(s);
  // Only the fixed "Sun, 06 Nov 1994 08:49:37 GMT" form is accepted, and any trailing text rejects
  // it; timegm reads the fields as UTC.
  const char* end = strptime(t.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end) return std::nullopt;
  return static_cast<int64_t>(timegm(&tm));
}

namespace {

// "bytes=a-b", "bytes=a-", "bytes=-n": the part of a file of `size` bytes. Nothing when the
// header asks for several ranges or is not understood (the whole file is sent then); an empty
// range when it cannot be satisfied.
std::optional<std::pair<uint64_t, uint64_t>> byteRange(std::string_view h, uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  h = text::trimSpaces(h);
  if (!h.starts_with("bytes=")) return std::nullopt;
  h.remove_prefix(6);
  if (h.find(',') != std::string_view::npos) return std::nullopt;
  size_t dash = h.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view d, uint64_t& out) {
    // At most 18 digits, so out * 10 + digit cannot overflow 64 bits.
    if (d.empty() || d.size() > 18) return false;
    out = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
  };
  uint64_t a = 0, b = 0;
  std::string_view first = h.substr(0, dash), last = h.substr(dash + 1);
  // Suffix form: "bytes=-500" on a 1200-byte file gives offset 700 and length 500. A suffix longer
  // than the file covers all of it, and "-0" or an empty file is unsatisfiable.
  if (first.empty()) {
    if (!number(last, b)) return std::nullopt;
    if (b == 0 || size == 0) {
      unsatisfiable = true;
      return std::nullopt;
    }
    b = std::min(b, size);
    return std::make_pair(size - b, b);
  }
  if (!number(first, a)) return std::nullopt;
  // "bytes=100-" runs to the last byte, and an end past the file is clamped: "bytes=100-5000" on
  // 1200 bytes gives offset 100 and length 1100. An end before the start is ignored, and a start
  // at or past the size is unsatisfiable.
  if (last.empty()) b = size ? size - 1 : 0;
  else if (!number(last, b) || b < a) return std::nullopt;
  if (a >= size) {
    unsatisfiable = true;
    return std::nullopt;
  }
  b = std::min(b, size - 1);
  return std::make_pair(a, b - a + 1);
}

}  // namespace

StaticReply staticReply(const fs::path& file, const std::string& contentType, const std::string* ifNoneMatch,
                        const std::string* ifModifiedSince, const std::string* range, const std::string* ifRange) {
  StaticReply r;
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    r.status = 404;
    return r;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  char etagBuf[64];
  // The tag is the modification time in nanoseconds and the size, both in hex, so a change to
  // either gives a new tag.
  std::snprintf(etagBuf, sizeof etagBuf, "\"%llx-%llx\"",
                static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                static_cast<unsigned long long>(size));
  std::string etag = etagBuf;
  std::string lastModified = asp::httpDate(st.st_mtim.tv_sec);
  r.headers = {{"Content-Type", contentType}, {"ETag", etag}, {"Last-Modified", lastModified}, {"Accept-Ranges", "bytes"}};
  bool notModified = false;
  // If-None-Match takes precedence, and any occurrence of the tag within the header counts.
  // If-Modified-Since is only checked without it and compares whole seconds.
  if (ifNoneMatch) {
    notModified = *ifNoneMatch == "*" || ifNoneMatch->find(etag) != std::string::npos;
  } else if (ifModifiedSince) {
    auto since = parseHttpDate(*ifModifiedSince);
    notModified = since && st.st_mtim.tv_sec <= *since;
  }
  if (notModified) {
    r.status = 304;
    return r;
  }
  r.sendFile = true;
  r.length = size;
  // If-Range must equal the ETag or the Last-Modified text exactly; otherwise the range is ignored
  // and the whole file is sent with 200.
  bool rangeApplies = range && (!ifRange || *ifRange == etag || *ifRange == lastModified);
  if (rangeApplies) {
    bool unsatisfiable = false;
    auto part = byteRange(*range, size, unsatisfiable);
    if (unsatisfiable) {
      r.status = 416;
      r.sendFile = false;
      r.length = 0;
      r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return r;
    }
    if (part) {
      r.status = 206;
      r.offset = part->first;
      r.length = part->second;
      // The end is inclusive: offset 700 and length 500 of 1200 gives "bytes 700-1199/1200".
      r.headers.emplace_back("Content-Range", "bytes " + std::to_string(r.offset) + "-" +
                                                  std::to_string(r.offset + r.length - 1) + "/" + std::to_string(size));
    }
  }
  return r;
}

}  // namespace vareru::serve
