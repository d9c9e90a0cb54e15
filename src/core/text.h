#pragma once
// Text helpers. All text inside the engine is UTF-8; lengths and positions that the object
// model or scripts see count characters (code points), not bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vareru::text {

// Decodes the code point starting at s[i] and advances i. Invalid bytes decode as themselves
// (U+0080..U+00FF) so that damaged input never stops a loop.
char32_t decode(std::string_view s, size_t& i);
void append(std::string& out, char32_t cp);
std::u32string toU32(std::string_view s);
std::string fromU32(std::u32string_view s);

// Number of code points.
size_t length(std::string_view s);
// Byte offset of the code point with the given 0-based index (s.size() when past the end).
size_t byteOffset(std::string_view s, size_t index);
// Code-point substring: start is 0-based, count may run past the end.
std::string substr(std::string_view s, size_t start, size_t count = std::string::npos);

char32_t toLower(char32_t c);
char32_t toUpper(char32_t c);
std::string lower(std::string_view s);
std::string upper(std::string_view s);

// Case-insensitive equality and ordering (text comparison of keys and names).
bool iequals(std::string_view a, std::string_view b);
int icompare(std::string_view a, std::string_view b);
// Ordinal comparison by code point (binary comparison).
int compare(std::string_view a, std::string_view b);

// Removes leading and trailing U+0020 only: tabs and other white space stay.
std::string_view trimSpaces(std::string_view s);
std::vector<std::string> split(std::string_view s, std::string_view sep);

// Whether s is well-formed UTF-8.
bool isValidUtf8(std::string_view s);
// U+FFFD, which stands for what cannot be read as a character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// s with every byte that is not part of a well-formed sequence replaced by U+FFFD: what texts
// from outside (a database's names, a file's bytes) become before they reach a file or a
// format that must be UTF-8 (XML, JSON, the registry store).
std::string toValidUtf8(std::string_view s);
// UTF-16 bytes (without their byte order mark) as UTF-8. A surrogate without its partner
// becomes U+FFFD; an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);
// Windows-1252, the ANSI code page of locale 1033: a byte as a character (undefined slots map
// to themselves), and a character as a byte ('?' for characters the code page lacks).
char32_t fromWindows1252(uint8_t b);
int toWindows1252(char32_t c);
// Text in Windows-1252 as UTF-8.
std::string windows1252ToUtf8(std::string_view s);

// Hash that agrees with iequals, for case-insensitive maps.
struct IHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};
struct IEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return iequals(a, b); }
};
struct ILess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return icompare(a, b) < 0; }
};

}  // namespace vareru::text
