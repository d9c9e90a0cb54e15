/*
 * Copies files and folders for a run, routing every file through writeRunOutput. That function
 * compares the bytes already on disk and writes atomically only when they differ. failureReason
 * turns the exceptions these functions raise into text for the user.
 */
#include "generate/file_copy.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "support/atomic_file.h"

namespace vareru {

namespace fs = std::filesystem;

namespace {

bool holds(const fs::path& p, std::string_view data) {
  std::error_code ec;
  // A missing file or a different size rules out a match before any byte is read.
  if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != data.size() || ec) return false;
  std::ifstream in(p, std::ios::binary);
  std::string have(data.size(), '\0');
  // A short read leaves the stream failed, which counts as a difference and forces the write.
  return in.read(have.data(), static_cast<std::streamsize>(have.size())) && have == data;
}

}  // namespace

void writeRunOutput(const fs::path& target, std::string_view data) {
  if (!holds(target, data)) writeFileAtomically(target, data, kRunOutput);
}

void copyFileAtomically(const fs::path& src, const fs::path& dest) {
  std::ifstream in(src, std::ios::binary);
  // When errno is zero, ENOENT is reported instead.
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot read " + src.string());
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() separates a real read error from the normal end of the file.
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + src.string());
  writeRunOutput(dest, data);
}

std::string failureReason(const std::exception& e) {
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().message();
  // The writer refuses a target that is no regular file with a text of its own, which says
  // more than the error number behind it.
  if (const auto* w = dynamic_cast<const FileWriteError*>(&e); w && w->code() != std::errc::invalid_argument)
    return w->code().message();
  return e.what();
}

void copyFolderAtomically(const fs::path& src, const fs::path& dest) {
  fs::create_directories(dest);
  for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& e = *it;
    // The entry's path relative to src is rebuilt under dest, for example src/a/b.txt becomes
    // dest/a/b.txt.
    fs::path target = dest / fs::relative(e.path(), src);
    if (e.is_symlink()) {
      // For a link to a folder, the iterator is also told not to descend into it.
      if (e.is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (e.is_directory()) {
      fs::create_directories(target);
    } else if (e.is_regular_file()) {
      copyFileAtomically(e.path(), target);
    }
  }
}

}  // namespace vareru
