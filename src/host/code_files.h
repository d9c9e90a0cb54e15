#pragma once
// The script host's code files: system, common, user and validation code read from disk, and
// the diagnostic copies it writes next to the generated application in development mode.
#include <string>
#include <string_view>

namespace vareru {

// The whole file as text. A missing file shows "<product>: Script file <path> not found!
// Content not loaded!" through the dialogs and gives the empty text, so loading goes on.
std::string readCodeFile(std::string_view path);

// Writes text as the whole file, replacing one that is there. The files written this way are
// aids for the template developer; a file that cannot be written is skipped.
void writeCodeFile(std::string_view path, std::string_view text);

}  // namespace vareru
