#pragma once
// Paths as the file system object sees them. Scripts written for Windows use "\" and scripts
// written here use "/": both separate path parts everywhere, and "\" becomes "/" before a
// path touches the disk. Errors of the disk become the language's file errors (53 "File not
// found", 76 "Path not found", 58 "File already exists", 70 "Permission denied").
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vareru::vbs::fso {

namespace fs = std::filesystem;

inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The path as the disk sees it ("\" turned into "/"); error 5 for an empty path.
fs::path diskPath(std::string_view scriptPath);
// The absolute, normalised form of a path, without a trailing separator (except the root).
std::string absolute(std::string_view scriptPath);

// Text operations, either separator accepted; none touches the disk.
std::string fileName(std::string_view path);        // last part, trailing separators ignored
std::string parentFolderName(std::string_view path);
std::string baseName(std::string_view path);         // last part without its extension
std::string extensionName(std::string_view path);
// Joins a folder and a name with the separator the folder already uses ("/" when none).
std::string buildPath(std::string_view folder, std::string_view name);

// Whether a name matches a pattern with "*" and "?" (letter case ignored).
bool wildcardMatch(std::string_view pattern, std::string_view name);
bool hasWildcards(std::string_view s);

// Raises the language's error for a failed disk operation; `missing` is the number to use
// when the path does not exist (53 for files, 76 for folders).
[[noreturn]] void raise(const std::error_code& ec, int32_t missing);

// The disk's times as local dates of the language.
double localSerial(std::time_t t);

}  // namespace vareru::vbs::fso
