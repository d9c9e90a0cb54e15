#pragma once
// The markers that embed generator instructions in a template: "<!--##" opens an instruction
// and "##-->" closes it. The markers hold no letters; the words of directives that follow the
// opening marker ("session", "/session", "include") are matched ignoring letter case.
#include <string_view>

namespace vareru::tpl {

constexpr std::string_view kOpen = "<!--##";
constexpr std::string_view kClose = "##-->";

// Whether s holds word at byte offset at, ASCII letters compared ignoring case (word is given
// in lower case).
bool hasWordAt(std::string_view s, size_t at, std::string_view word);

// Byte offset of the next "<!--##" immediately followed by word, at or after from; npos when
// there is none. Linear in the text searched.
size_t findDirective(std::string_view s, std::string_view word, size_t from);

}  // namespace vareru::tpl
