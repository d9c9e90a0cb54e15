#pragma once
// The last touches to a page text that a control script produced, before it is written.
#include <string>
#include <string_view>

namespace vareru {

// Ends every line with CR LF, drops lines that hold only spaces and tabs, sets comment lines
// (a first character "'") off with blank lines — one comment line gets a blank line before it,
// a block of two or more one before and one after — and puts the generator tag
// <meta name="generator" content="<product> v<version>" /> before every "</head>" (letter case
// ignored; the tag is then written "</head>").
std::string TidyGeneratedText(std::string_view text, std::string_view productName, std::string_view libraryVersion);

// The text without its leading blank lines: the leading run of CR, LF, tab and space is cut
// after its last line break, so the first line with content keeps its indentation. A text
// whose leading run holds no line break comes back unchanged.
std::string TrimLeadingBlankLines(std::string_view text);

}  // namespace vareru
