#pragma once
// The encodings of an Internet mail message: base64 and quoted-printable bodies (lines of at
// most 76 characters, CR LF line ends), encoded words for non-ASCII header text, and header
// lines folded to stay short. Mail servers may refuse or cut longer lines and bare line ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vareru::asp::mime {

std::string base64(std::string_view bytes);
// Base64 in lines of 76 characters, each ended by CR LF.
std::string base64Lines(std::string_view bytes);
// Quoted-printable; the text's line ends (CR LF, LF or CR) become CR LF hard breaks.
std::string quotedPrintable(std::string_view bytes);

// Whether the text needs no encoding in a header: printable ASCII and spaces only.
bool plainHeaderText(std::string_view s);
// Text (bytes in the charset) as encoded words ("=?utf-8?B?...?="), each at most 75 characters and never cutting a
// character in two, separated by spaces.
std::string encodedWords(std::string_view charset, std::string_view bytes);
// A display name as a header shows it: as it is, quoted, or as encoded words.
std::string displayName(std::string_view name);
// "Name: value" folded at spaces into lines of at most 78 characters where it can be, with
// CR LF after each line.
std::string headerLine(std::string_view name, std::string_view value);
// The date of a Date header, in UTC: "Sun, 13 Dec 2026 07:22:16 +0000".
std::string mailDate(int64_t unixSeconds);

}  // namespace vareru::asp::mime
