#pragma once
// Files served as they are. Only the types on the allow-list below are served, each with its
// content type, as classic servers do with their type map: everything else (.asa, .inc, .vbs,
// .bak, .tmp, database and project files) answers 404, so sources and data never leak.
// Conditional GET (ETag, Last-Modified) and single byte ranges are supported.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vareru::serve {

// The content type of a file name's extension; nothing when the type is not served.
std::optional<std::string> staticContentType(const std::filesystem::path& file);

// What to send for a static file.
struct StaticReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  uint64_t offset = 0;  // the part of the file sent (status 200 or 206)
  uint64_t length = 0;
  bool sendFile = false;
};

// The reply for a GET or HEAD of `file`, given the request's conditional and range headers
// (null when absent).
StaticReply staticReply(const std::filesystem::path& file, const std::string& contentType,
                        const std::string* ifNoneMatch, const std::string* ifModifiedSince, const std::string* range,
                        const std::string* ifRange);

// Seconds since 1970 of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing when not one.
std::optional<int64_t> parseHttpDate(std::string_view s);

}  // namespace vareru::serve
