#pragma once
// Writing a file completely or not at all: the text goes to a temporary file in the same
// folder, is flushed to the disk and then renamed over the target, so a crash or a full disk
// never leaves a half-written file where the user's previous one was.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vareru {

// Raises std::system_error when the file cannot be written; the previous file, if any, is
// left as it was and no temporary file remains.
void writeFileAtomically(const std::filesystem::path& target, std::string_view data);

}  // namespace vareru
