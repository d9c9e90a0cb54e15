#pragma once
// The encodings of the web that pages use: URL decoding of query strings and form bodies,
// Server.URLEncode and Server.HTMLEncode, and the code page rules that turn the bytes of a
// request into text and text into the bytes of a response.
#include <cstdint>
#include <string>
#include <string_view>

namespace vareru::asp {

constexpr int32_t kCodePageUtf8 = 65001;

// %XX decoding; with plusIsSpace (form and query encoding) "+" is a space. A "%" not followed
// by two hex digits stays as it is.
std::string urlDecode(std::string_view s, bool plusIsSpace);
// Bytes from a request as text: UTF-8 (65001) with every invalid sequence replaced by U+FFFD,
// or a single-byte code page (1252 and the Latin-1 pages) mapped character by character.
std::string decodeRequestText(std::string_view bytes, int32_t codePage);
// Text as the bytes of a response in that code page (characters a single-byte page lacks
// become "?").
std::string encodeResponseText(std::string_view text, int32_t codePage);
// Whether pages may use that code page here.
bool supportedCodePage(int32_t codePage);

// Server.URLEncode: letters and digits stay, a space becomes "+", every other byte of the
// text's UTF-8 form becomes %XX.
std::string urlEncode(std::string_view text);
// Server.HTMLEncode: < > & " and ' become entities, so the text is safe inside an element and
// inside an attribute whichever quote it uses.
std::string htmlEncode(std::string_view text);
// Server.URLPathEncode: only characters a path cannot hold are escaped.
std::string urlPathEncode(std::string_view text);

}  // namespace vareru::asp
