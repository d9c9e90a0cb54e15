/*
 * Text helpers for requests and responses: percent decoding, turning request bytes of a code page
 * into UTF-8, turning UTF-8 output into a code page, and the URL and HTML encoders. Inside the
 * program text is UTF-8, and decodeRequestText and encodeResponseText are the two crossings. Both
 * treat any code page other than UTF-8 and 1252 as single bytes equal to code points.
 */
#include "asp/web_text.h"

#include "core/text.h"

namespace vareru::asp {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kHex[] = "0123456789ABCDEF";

void percent(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// The length of the well-formed UTF-8 sequence starting at s[i]; or, for an ill-formed one,
// minus the length of its longest well-formed start (at least 1), which is replaced by one
// U+FFFD as browsers and the Unicode standard do.
long utf8Sequence(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  // C0, C1 and F5 to FF can never start a sequence, so each of them gives -1, as does a stray
  // continuation byte.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (n == 0) return -1;
  for (size_t k = 1; k < n; ++k) {
    // A sequence cut short by the end of input is replaced as one unit covering its k bytes.
    if (i + k >= s.size()) return -static_cast<long>(k);
    unsigned char d = b(i + k);
    unsigned char lo = 0x80, hi = 0xBF;
    if (k == 1) {
      // Overlong forms, surrogates and code points past U+10FFFF.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    if (d < lo || d > hi) return -static_cast<long>(k);
  }
  return static_cast<long>(n);
}

}  // namespace

std::string urlDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      // The result is a raw byte; it is not checked as UTF-8 here.
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool supportedCodePage(int32_t codePage) {
  return codePage == kCodePageUtf8 || codePage == 1252 || codePage == 28591 || codePage == 20127;
}

std::string decodeRequestText(std::string_view bytes, int32_t codePage) {
  std::string out;
  out.reserve(bytes.size());
  if (codePage != kCodePageUtf8) {
    // Windows-1252 maps each byte through its table; the other pages take the byte as the code
    // point of the same number, so 0xE9 gives U+00E9.
    for (unsigned char c : bytes) text::append(out, codePage == 1252 ? text::fromWindows1252(c) : char32_t{c});
    return out;
  }
  for (size_t i = 0; i < bytes.size();) {
    long n = utf8Sequence(bytes, i);
    if (n < 0) {
      // U+FFFD as UTF-8; i then skips the bad bytes counted by utf8Sequence.
      out += "\xEF\xBF\xBD";
      i += static_cast<size_t>(-n);
    } else {
      out.append(bytes.substr(i, static_cast<size_t>(n)));
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

std::string encodeResponseText(std::string_view s, int32_t codePage) {
  if (codePage == kCodePageUtf8) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = text::decode(s, i);
    // For 1252 the table decides, and a negative result means no mapping. The other pages keep
    // code points below 256 and write '?' for the rest, and 20127 also turns 128 to 255 into '?'.
    int b = codePage == 1252 ? text::toWindows1252(c) : (c < 256 ? static_cast<int>(c) : '?');
    if (codePage == 20127 && b > 127) b = '?';
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string urlEncode(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    // Only ASCII letters and digits pass through; a space becomes '+' and each other byte becomes
    // %XX, so UTF-8 "a b/é" gives "a+b%2F%C3%A9".
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else percent(out, c);
  }
  return out;
}

std::string urlPathEncode(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    // Control bytes, space, non-ASCII bytes and the listed characters are escaped; '/' and '+'
    // pass through, so "/a b" gives "/a%20b".
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '#' || c == '%' || c == '?')
      percent(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string htmlEncode(std::string_view s) {
  std::string out;
  // Reserves an eighth extra for entities; a longer result simply grows.
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      // The single quote becomes a numeric entity, so encoded text is safe inside quotes of either
      // kind.
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace vareru::asp
