#pragma once
// Paths as the engine's texts carry them. Settings, control files, templates and projects
// written on Windows separate path parts with "\", those written here with "/": both separate
// parts wherever a path is split, new parts are joined with "/", and diskPath turns every "\"
// into "/" just before a path touches the disk.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vareru {

inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// folder "/" name; just name when folder is empty. A separator already ending folder is kept
// rather than doubled.
std::string joinPath(std::string_view folder, std::string_view name);
// The path as the disk sees it: every "\" becomes "/".
std::filesystem::path diskPath(std::string_view path);
// The part of path up to and including its last separator; empty when it has none.
std::string_view folderPart(std::string_view path);
// The part after the last separator (the whole text when it has none).
std::string_view fileNamePart(std::string_view path);
// Whether the path names an existing regular file / folder; errors count as "no".
bool isExistingFile(std::string_view path);
bool isExistingFolder(std::string_view path);

// The whole file as UTF-8 text: a UTF-8 byte order mark is dropped, and a file that is not
// UTF-8 throughout is read as Windows-1252 (the code page such files were written in), so no
// byte is lost or passed on malformed. Nothing when the file does not exist or cannot be read.
std::optional<std::string> readTextFile(std::string_view path);

}  // namespace vareru
