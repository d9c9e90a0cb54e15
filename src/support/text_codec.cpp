/*
 * Converts UTF-8 text to and from other character sets through iconv, and escapes text for XML.
 * Iconv owns one iconv descriptor and closes it only when opening succeeded. encodeXmlText
 * converts one character at a time, so a character the charset rejects costs only itself and
 * becomes a numeric reference. decodeToUtf8 converts the whole input at once and gives nothing at
 * the first failure.
 */
#include "support/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "core/text.h"

namespace vareru {

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of `in`; false at the first byte sequence it cannot convert.
  bool convert(std::string_view in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[4096];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      // When buf fills, iconv fails with E2BIG; the loop keeps what was written and goes on with
      // the next chunk, while any other error ends the conversion.
      size_t r = ::iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char* dst = buf;
    size_t room = sizeof buf;
    ::iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool isUtf8Charset(std::string_view charset) {
  std::string c = text::lower(text::trimSpaces(charset));
  return c.empty() || c == "utf-8" || c == "utf8";
}

std::string XmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string encodeXmlText(std::string_view text, std::string_view charset) {
  // Bytes that are no UTF-8 (a name read from a database that stores something else) would
  // leave a file no XML parser accepts; they become U+FFFD.
  const std::string utf8 = text::toValidUtf8(text);
  if (isUtf8Charset(charset)) return utf8;
  Iconv cv(std::string(charset).c_str(), "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    char32_t cp = text::decode(utf8, i);
    // Code points below 0x80 are copied as they are, one byte each, without iconv.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    std::string piece;
    if (!cv.ok() || !cv.convert(utf8.substr(start, i - start), piece)) {
      // For example, é that the charset cannot hold becomes &#233;. With an unknown charset, every
      // non-ASCII character takes this path.
      out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    } else {
      out += piece;
    }
  }
  return out;
}

std::optional<std::string> decodeToUtf8(std::string_view bytes, std::string_view charset) {
  if (isUtf8Charset(charset)) return std::string(bytes);
  Iconv cv("UTF-8", std::string(charset).c_str());
  if (!cv.ok()) return std::nullopt;
  std::string out;
  if (!cv.convert(bytes, out)) return std::nullopt;
  return out;
}

}  // namespace vareru
