#pragma once
// Copying the files a generation run puts in place (support files and folders of "copy"
// controls, backups, style sheets, the database copy, the unpacked development package). Each
// file is written to a temporary file beside its target and renamed into place, so a failed or
// interrupted copy leaves the previous file whole.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/atomic_file.h"

namespace vareru {

// How a run writes its outputs: each file whole or not at all, the disk flushed once at the
// end of the run rather than after every one of its thousands of files.
inline constexpr AtomicWriteOptions kRunOutput{.newFileMode = std::nullopt, .flush = false};

// Writes data to target (kRunOutput) unless target already holds exactly that: a run that
// changes nothing rewrites no file, and the disk is spared replacing thousands of files with
// copies of themselves.
void writeRunOutput(const std::filesystem::path& target, std::string_view data);

// Copies one file over dest (unless dest holds the same bytes already). Raises std::system_error naming the file when it cannot be read
// or written.
void copyFileAtomically(const std::filesystem::path& src, const std::filesystem::path& dest);

// Copies the folder src with everything in it into dest (created when missing), replacing
// files of the same name. Symbolic links inside src are not followed and not copied, so a
// link cannot pull files from elsewhere into the output. Raises std::system_error.
void copyFolderAtomically(const std::filesystem::path& src, const std::filesystem::path& dest);

// The reason a write or copy failed, as a user reads it ("No space left on device"): the
// system's message for errors that carry an error number, else the error's own text.
std::string failureReason(const std::exception& e);

}  // namespace vareru
