/*
 * Pure string transforms that produce mail text, with no shared state. base64 serves base64Lines,
 * encodedWords and the SMTP login. plainHeaderText decides when displayName needs encoded words.
 * quotedPrintable and base64Lines encode bodies, and headerLine folds finished header values.
 * Every output line ends with CR LF.
 */
#include "asp/cdo/mime_text.h"

#include <cstdio>
#include <ctime>

namespace vareru::asp::mime {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

// The length of the UTF-8 sequence a lead byte starts (1 for anything else, so invalid
// bytes are never joined to their neighbours).
size_t sequenceLength(unsigned char c) {
  // For example, 0xE2 gives 3, 0xC3 gives 2, and 0xF8 or a continuation byte such as 0x80 gives 1.
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

// Each group of three bytes becomes four characters. "Ma" is 0x4D6100, which gives "TWE=".
std::string base64(std::string_view b) {
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(b[i]) << 16 | static_cast<unsigned char>(b[i + 1]) << 8 |
                 static_cast<unsigned char>(b[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // A tail of one byte gets "==", and a tail of two bytes gets "=".
  if (i < b.size()) {
    uint32_t v = static_cast<unsigned char>(b[i]) << 16;
    if (i + 1 < b.size()) v |= static_cast<unsigned char>(b[i + 1]) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < b.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Empty input gives empty output. Otherwise the last line may be shorter than 76 characters.
std::string base64Lines(std::string_view b) {
  std::string all = base64(b), out;
  for (size_t i = 0; i < all.size(); i += 76) out += all.substr(i, 76) + "\r\n";
  return out;
}

// Lines are soft-broken with "=" before they grow past the limit, and each line end in the text
// becomes a hard CR LF.
std::string quotedPrintable(std::string_view b) {
  std::string out, line;
  auto endLine = [&](bool hard) {
    // Spaces at the end of a line may be dropped in transit, so they are encoded.
    if (hard && !line.empty() && (line.back() == ' ' || line.back() == '\t')) {
      char c = line.back();
      line.pop_back();
      line += '=';
      // Only a space or a tab gets here, so a trailing space is written as "=20".
      line += kHex[c >> 4];
      line += kHex[c & 15];
    }
    out += line;
    out += hard ? "\r\n" : "=\r\n";
    line.clear();
  };
  for (size_t i = 0; i < b.size(); ++i) {
    auto c = static_cast<unsigned char>(b[i]);
    // CR LF is taken as one break. A lone CR or LF is also a break, so "a\r\nb" and "a\nb" both
    // give "a\r\nb\r\n".
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
      endLine(true);
      continue;
    }
    std::string piece;
    // Printable ASCII other than '=', plus space and tab, stays literal. Every other byte becomes
    // "=XX" in uppercase hex, for example 0xC3 becomes "=C3".
    if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
      piece = static_cast<char>(c);
    } else {
      piece = {'=', kHex[c >> 4], kHex[c & 15]};
    }
    // 76 characters at most: 75 and the "=" of a soft break (a trailing space may still grow
    // to three characters).
    if (line.size() + piece.size() > 72) endLine(false);
    line += piece;
  }
  // A last line without a line end still gets CR LF. An empty tail adds nothing, so a text ending
  // in a line break is not given a second one.
  if (!line.empty()) endLine(true);
  return out;
}

bool plainHeaderText(std::string_view s) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) return false;
  }
  // Text that looks like an encoded word would be decoded by the reader.
  return s.find("=?") == std::string_view::npos;
}

std::string encodedWords(std::string_view charset, std::string_view bytes) {
  std::string out;
  const std::string head = "=?" + std::string(charset) + "?B?";
  // 75 characters per word: the head, "?=", and base64 of whole groups of three bytes.
  size_t room = (75 - head.size() - 2) / 4 * 3;
  bool utf8 = charset == "utf-8";
  for (size_t i = 0; i < bytes.size();) {
    size_t n = 0;
    while (i + n < bytes.size()) {
      size_t len = utf8 ? sequenceLength(static_cast<unsigned char>(bytes[i + n])) : 1;
      // A UTF-8 sequence is never split between two words.
      if (n + len > room) break;
      // min stops a sequence that is cut off at the end of the text from reading past it.
      n += std::min(len, bytes.size() - i - n);
    }
    // If room is 0 because of a very long charset name, each word still advances by one byte.
    if (n == 0) n = 1;
    if (!out.empty()) out += ' ';
    out += head + base64(bytes.substr(i, n)) + "?=";
    i += n;
  }
  return out;
}

// Non-ASCII names become encoded words. Names with specials are quoted with backslash escapes, so
// Last, First becomes "Last, First" inside quotes. Any other name stays as it is.
std::string displayName(std::string_view name) {
  if (!plainHeaderText(name)) return encodedWords("utf-8", name);
  bool special = false;
  for (char c : name)
    if (std::string_view("()<>[]:;@\\,.\"").find(c) != std::string_view::npos) special = true;
  if (!special) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Folds only at spaces, and each continuation line begins with the space it was folded at. A
// single word longer than 78 characters stays whole on its own line.
std::string headerLine(std::string_view name, std::string_view value) {
  std::string out, line = std::string(name) + ":";
  size_t start = 0;
  bool first = true;
  for (;;) {
    size_t e = value.find(' ', start);
    std::string_view word = value.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start);
    // The first word always stays on the name's line, even if it is long.
    if (!first && line.size() + 1 + word.size() > 78) {
      out += line + "\r\n";
      line.clear();
    }
    line += ' ';
    line += word;
    first = false;
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
  return out + line + "\r\n";
}

std::string mailDate(int64_t t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // gmtime_r gives UTC fields, which matches the fixed "+0000" zone.
  gmtime_r(&tt, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace vareru::asp::mime
