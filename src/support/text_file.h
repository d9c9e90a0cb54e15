#pragma once
// Text files as people save them: UTF-8 with or without a byte order mark, or UTF-16 with
// one (what Windows editors save as "Unicode"). Inside the engine every text is UTF-8.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vareru {

// A file that could not be read; the message names the file and the reason.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a file's bytes as UTF-8: a UTF-16 file (little or big endian, told by its byte
// order mark) is converted, a UTF-8 byte order mark dropped; other bytes stay as they are.
std::string decodeTextFile(std::string_view bytes);

// Reads a whole text file (decodeTextFile). Raises FileReadError for a missing or unreadable
// file and for a folder, which would otherwise read as nothing at all; a pipe (/dev/stdin, a
// shell's <(...)) is read to its end.
std::string readTextFile(const std::filesystem::path& path);

}  // namespace vareru
