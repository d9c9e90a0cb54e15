#pragma once
// The name of the function a script block of a template declares, which the script host uses
// to tell template functions apart.
#include <string>
#include <string_view>

namespace vareru {

// The declared function name of a script block's code: the last "Function " (letter case
// ignored) that starts a line, after nothing but spaces, names it (the text up to the "(" that
// follows, trimmed). A "Function " on a commented-out line, or glued to a word before it
// (zvFunction ), is passed over and the search goes on before it; one after another word and a
// space (Public Function X) means the block declares no name of its own. Empty when none.
std::string ScriptFunctionName(std::string_view code);

}  // namespace vareru
