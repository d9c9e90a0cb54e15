/*
 * UTF-8 helpers for the engine's strings: decoding and encoding code points, counting and slicing
 * by code point, simple case mapping, case-insensitive comparison, equality and hashing,
 * validation and repair, and conversion from UTF-16 and Windows-1252. decode and append are the
 * base that most other functions build on. decode is lenient: a byte it cannot read becomes one
 * code point of the same value, so a loop over any input always moves forward. sequenceLength is
 * the strict check that isValidUtf8 and toValidUtf8 use. CSuperCollection calls icompare and
 * compare to order its keys.
 */
#include "core/text.h"

#include <algorithm>

namespace vareru::text {

// Reads the code point at s[i] and moves i past it. For example, bytes C3 A9 give (0x03 << 6) |
// 0x29 = 0xE9 and i moves on by 2. A bad lead byte, a sequence cut off by the end of the string,
// or a bad continuation byte returns the lead byte itself and moves i by one. Overlong forms and
// surrogates are not checked here.
char32_t decode(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else { ++i; return c; }
  if (i + extra >= s.size()) { ++i; return c; }
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) { ++i; return c; }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Writes cp in the shortest UTF-8 form, 1 to 4 bytes. For example, 0xE9 becomes 0xC0 | 0x03 = C3,
// then 0x80 | 0x29 = A9.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) out.push_back(static_cast<char>(cp));
  else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u32string toU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(decode(s, i));
  return out;
}

std::string fromU32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append(out, c);
  return out;
}

static bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Counts code points, not bytes. ASCII bytes skip the decoder, and a byte that cannot be read
// still counts as one character.
size_t length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) ++i; else decode(s, i);
    ++n;
  }
  return n;
}

// Converts a code-point index to a byte offset. An index past the end stops at s.size(), so substr
// never reads out of range.
size_t byteOffset(std::string_view s, size_t index) {
  size_t i = 0;
  while (index > 0 && i < s.size()) {
    decode(s, i);
    --index;
  }
  return i;
}

std::string substr(std::string_view s, size_t start, size_t count) {
  size_t b = byteOffset(s, start);
  if (count == std::string::npos) return std::string(s.substr(b));
  // The end is measured from b inside the tail, so count is in code points starting at start.
  size_t e = b + byteOffset(s.substr(b), count);
  return std::string(s.substr(b, e - b));
}

// Simple one-to-one case mapping for the scripts our users write in: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic. Characters outside these ranges map to themselves.
char32_t toLower(char32_t c) {
  // Latin-1 capitals from 0xC0 to 0xDE, except 0xD7, are 32 below their small letters. Greek and
  // the main Cyrillic block work the same way, and the first Cyrillic block is 80 below.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    // In most of Latin Extended-A the capital is even and the small letter is the next odd number,
    // so 0x100 becomes 0x101. These two runs are paired the other way, so 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Mirrors toLower. The special cases handle characters whose partner lies outside the paired
// ranges or that have no single-character partner.
char32_t toUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return 'I';
    if ((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F || c == 0x139 || c == 0x179) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Pure ASCII skips decoding and keeps the byte length. Mapped text can change length, since
  // toLower turns 0x130, a two-byte character, into one-byte 'i'.
  if (isAscii(s)) {
    for (char c : s) out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    return out;
  }
  for (size_t i = 0; i < s.size();) append(out, toLower(decode(s, i)));
  return out;
}

std::string upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  if (isAscii(s)) {
    for (char c : s) out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    return out;
  }
  for (size_t i = 0; i < s.size();) append(out, toUpper(decode(s, i)));
  return out;
}

// Returns -1, 0 or 1 by code point after toLower. For example, "Abc" against "abd" gives -1 at 'c'
// < 'd'. A string that is a prefix of the other sorts first.
int icompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  // ASCII runs compare byte by byte; decoding starts at the first byte beyond ASCII. Keys are
  // compared this way on every collection lookup.
  for (const size_t n = std::min(a.size(), b.size()); i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) break;
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  // The ASCII loop moved through both strings byte for byte, so both sides resume at the same
  // offset.
  j = i;
  while (i < a.size() && j < b.size()) {
    char32_t x = toLower(decode(a, i));
    char32_t y = toLower(decode(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Same-sized strings get a byte scan first. An ASCII difference that is not a letter pair decides
// false at once, while a difference in a byte of 0x80 or above falls back to icompare. Strings of
// different sizes always go to icompare, because case mapping can change byte length.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool same = true;
    for (size_t k = 0; k < a.size(); ++k) {
      unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
      if (x == y) continue;
      if (x >= 0x80 || y >= 0x80) { same = false; break; }
      if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
    }
    if (same) return true;
  }
  return icompare(a, b) == 0;
}

int compare(std::string_view a, std::string_view b) {
  // UTF-8 byte order equals code point order.
  int r = a.compare(b);
  // Normalizes to -1, 0 or 1 so that both comparison modes of a collection return the same range.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string_view trimSpaces(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// Adjacent separators give empty pieces: "a,,b" with "," gives {"a", "", "b"}. An empty s gives
// {""}. An empty sep returns s whole.
std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  if (sep.empty()) { out.emplace_back(s); return out; }
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string_view::npos) { out.emplace_back(s.substr(start)); break; }
    out.emplace_back(s.substr(start, p - start));
    start = p + sep.size();
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t sequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  int extra;
  char32_t cp;
  // Leads C0 and C1 (always overlong) and leads above F4 are refused here, before any continuation
  // byte is read.
  if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
  else return 0;
  if (i + static_cast<size_t>(extra) >= s.size()) return 0;
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return static_cast<size_t>(extra) + 1;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  for (size_t i = 0, n; i < s.size(); i += n)
    if ((n = sequenceLength(s, i)) == 0) return false;
  return true;
}

// Each byte that starts no well-formed sequence becomes one kReplacementCharacter. Reading then
// resumes at the next byte, so valid text after the bad byte is kept.
std::string toValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (size_t n = sequenceLength(s, i)) {
      out.append(s, i, n);
      i += n;
    } else {
      append(out, kReplacementCharacter);
      ++i;
    }
  }
  return out;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  // A trailing odd byte is ignored.
  const size_t n = bytes.size() / 2;
  auto unit = [&](size_t k) -> char32_t {
    auto a = static_cast<unsigned char>(bytes[2 * k]), b = static_cast<unsigned char>(bytes[2 * k + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t k = 0; k < n; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < n) {
      char32_t lo = unit(k + 1);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Both
        // units are used, so k skips the low one.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++k;
      }
    }
    // A surrogate without its partner has no character: UTF-8 cannot hold it.
    if (u >= 0xD800 && u < 0xE000) u = kReplacementCharacter;
    append(out, u);
  }
  return out;
}

namespace {
// Windows-1252 characters 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char32_t fromWindows1252(uint8_t b) {
  // Only 0x80 to 0x9F go through the table. A zero entry and every other byte give the code point
  // equal to the byte.
  if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80]) return kCp1252High[b - 0x80];
  return b;
}

int toWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // Linear search of the 32 table entries. A code point the code page cannot hold ends as '?'.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  if (c >= 0x80 && c < 0xA0) return static_cast<int>(c);  // undefined slots map to themselves
  return '?';
}

std::string windows1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) append(out, fromWindows1252(static_cast<uint8_t>(c)));
  return out;
}

// Folds each code point, lowered the same way icompare lowers it, into the hash by xor and
// multiply. Keys that icompare finds equal therefore hash alike.
size_t IHash::operator()(std::string_view s) const {
  size_t h = 1469598103934665603ull;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    if (c < 0x80) { cp = (c >= 'A' && c <= 'Z') ? c + 32 : c; ++i; }
    else cp = toLower(decode(s, i));
    h = (h ^ cp) * 1099511628211ull;
  }
  return h;
}

}  // namespace vareru::text
