#pragma once
// Conversion between the engine's UTF-8 texts and the character set a file declares.
#include <optional>
#include <string>
#include <string_view>

namespace vareru {

// Whether a charset name means UTF-8 (or is empty, which means the same to us).
bool isUtf8Charset(std::string_view charset);

// Escapes &, <, > and " (in that order) for an attribute value.
std::string XmlEscape(std::string_view s);

// UTF-8 text as bytes of `charset`, for XML: a character the charset cannot hold is written as
// a numeric character reference (&#233;), so nothing is lost whatever the charset. A charset
// the system does not know gives plain ASCII with references for everything else, which reads
// the same under any ASCII-compatible charset. Bytes of `text` that are not UTF-8 become
// U+FFFD, so the file is always well-formed.
std::string encodeXmlText(std::string_view text, std::string_view charset);

// Bytes in `charset` as UTF-8; nothing when the bytes are not valid in that charset or the
// charset is unknown.
std::optional<std::string> decodeToUtf8(std::string_view bytes, std::string_view charset);

}  // namespace vareru
