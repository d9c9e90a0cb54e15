/*
 * Reads a whole file and decodes its bytes to UTF-8, choosing the decoding by a leading byte order
 * mark.
 */
#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "support/unique_fd.h"

namespace vareru {

std::string decodeTextFile(std::string_view bytes) {
  // FF FE means UTF-16 little-endian and FE FF means big-endian, and the mark is dropped; any
  // other bytes pass through unchanged, minus a UTF-8 mark.
  if (bytes.starts_with("\xFF\xFE")) return text::utf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return text::utf16ToUtf8(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return std::string(bytes);
}

std::string readTextFile(const std::filesystem::path& path) {
  auto fail = [&](const std::string& why) -> FileReadError { return FileReadError("cannot read " + path.string() + ": " + why); };
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw fail("it is a folder, not a file");
  std::string bytes;
  // Only a regular file's size is worth reserving; pipes and devices are still read to the end.
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  if (!readToEnd(fd.get(), bytes)) throw fail(std::strerror(errno));
  return decodeTextFile(bytes);
}

}  // namespace vareru
