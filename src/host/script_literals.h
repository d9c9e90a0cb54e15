#pragma once
// Text turned into VBScript source: the literal helpers shared by the template compiler and the
// system code builder of the script host.
#include <string>
#include <string_view>

namespace vareru {

// A script string expression whose value is `text`: every line in double quotes (inner double
// quotes doubled), joined by &vbCrLf& where the text has CR LF, so the two lines a and b"c give
// "a"&vbCrLf&"b""c". Empty text gives an empty result.
//
// A lone LF or CR joins with &vbLf& or &vbCr& instead: a line break inside a script string is a
// syntax error, and templates saved with LF line ends must come out as they were written.
// `afterBreak` is inserted after each line-break constant (" & zvIndentWrk" indents the lines
// that follow a break).
std::string TextToLiteral(std::string_view text, std::string_view afterBreak = {});
// The same, appended to out.
void appendTextLiteral(std::string& out, std::string_view text, std::string_view afterBreak = {});

// text trimmed of spaces, with matching outer pairs of " or ' removed (trimming again after
// each); then, for n > 0, wrapped in n double quotes on each side with inner double quotes
// doubled. For n <= 0 the stripped text itself.
std::string QuoteLiteral(std::string_view text, int n);

// The text as one script string in double quotes, inner double quotes doubled; a text holding
// line breaks becomes a TextToLiteral expression instead, so it never breaks the script.
std::string ScriptString(std::string_view text);

}  // namespace vareru
