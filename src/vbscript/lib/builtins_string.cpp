// Character and text functions: Len, Chr, ChrW, Asc, AscW, LCase, UCase,
// Left, Right, Mid, LTrim, RTrim, Trim, Space, String, StrComp, StrReverse, Escape, Unescape.
// Texts are UTF-8 inside; lengths and positions count characters. Chr and Asc use the ANSI
// code page of locale 1033 (Windows-1252), so Chr(128) is the euro sign as scripts expect.
#include "core/text.h"
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

// These convert a byte to a character and back through Windows-1252, which Chr, Asc and the
// numeric form of String use.
char32_t fromAnsi(uint8_t b) { return text::fromWindows1252(b); }
int toAnsi(char32_t c) { return text::toWindows1252(c); }

// The UTF-8 form of one character is 1 to 4 bytes, so String multiplies by one.size() rather than
// by the character count.
std::string charText(char32_t c) {
  std::string s;
  text::append(s, c);
  return s;
}

// Takes the first character of the argument's text, for Asc, AscW and a text argument of String.
// Null raises InvalidUseOfNull and empty text raises InvalidProcedureCall, so callers never get an
// empty result. Only the first character is decoded.
char32_t firstChar(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  std::string s = toString(v);
  if (s.empty()) throw AutoError(err::InvalidProcedureCall);
  size_t i = 0;
  return text::decode(s, i);
}

// Null gives Null, not 0. Other values are converted to text first, so Len(123) is 3. A two-byte
// "é" counts as one.
Variant fnLen(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  return Variant(static_cast<int32_t>(text::length(v.isString() ? v.stringValue() : toString(v))));
}

Variant fnChr(CallContext&, std::span<Variant> a) {
  int32_t code = toLong(a[0]);
  // Codes outside 0..255 raise InvalidProcedureCall. Inside that range the byte is mapped through
  // Windows-1252, so the character may lie above U+00FF.
  if (code < 0 || code > 255) throw AutoError(err::InvalidProcedureCall);
  return Variant(charText(fromAnsi(static_cast<uint8_t>(code))));
}

Variant fnChrW(CallContext&, std::span<Variant> a) {
  int32_t code = toLong(a[0]);
  // The range admits signed 16-bit codes. A negative code is shifted by 65536, so -1 becomes
  // U+FFFF and -32768 becomes U+8000.
  if (code < -32768 || code > 65535) throw AutoError(err::InvalidProcedureCall);
  if (code < 0) code += 65536;
  return Variant(charText(static_cast<char32_t>(code)));
}

Variant fnAsc(CallContext&, std::span<Variant> a) {
  // The first character is mapped back to a Windows-1252 byte and returned as a 16-bit Integer.
  return Variant(static_cast<int16_t>(toAnsi(firstChar(a[0]))));
}

// The first UTF-16 code unit as a signed 16-bit number, as the language returns it.
Variant fnAscW(CallContext&, std::span<Variant> a) {
  char32_t c = firstChar(a[0]);
  // A character beyond 16 bits keeps only its high surrogate. For U+1F600: 0x1F600 - 0x10000 =
  // 0xF600, 0xF600 >> 10 = 0x3D, giving 0xD83D.
  if (c > 0xFFFF) c = 0xD800 + ((c - 0x10000) >> 10);
  // Going through uint16_t makes codes from 0x8000 upward negative, so 0xD83D becomes -10179.
  return Variant(static_cast<int16_t>(static_cast<uint16_t>(c)));
}

// One body serves LCase and UCase, and the table picks text::lower or text::upper. Null passes
// through. Any other value is converted to text, so UCase(12) is "12".
template <std::string (*Map)(std::string_view)>
Variant caseMap(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  return Variant(Map(toString(v)));
}

// Reads the counts of Left, Right, Mid, Space and String. A negative count raises
// InvalidProcedureCall, and zero is allowed.
int32_t countArg(const Variant& v) {
  int32_t n = toLong(v);
  if (n < 0) throw AutoError(err::InvalidProcedureCall);
  return n;
}

Variant fnLeft(CallContext&, std::span<Variant> a) {
  // The count is checked before the text, so a negative count raises even when the text is Null.
  int32_t n = countArg(a[1]);
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v);
  // The character count becomes a byte offset, so Left("héllo", 2) gives "hé", which is three
  // bytes.
  return Variant(s.substr(0, text::byteOffset(s, static_cast<size_t>(n))));
}

Variant fnRight(CallContext&, std::span<Variant> a) {
  int32_t n = countArg(a[1]);
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v);
  size_t len = text::length(s);
  // A count at or past the length returns the whole text.
  if (static_cast<size_t>(n) >= len) return Variant(std::move(s));
  // The cut starts at character len - n. Right("abcde", 2) starts at index 3 and gives "de".
  return Variant(s.substr(text::byteOffset(s, len - static_cast<size_t>(n))));
}

Variant fnMid(CallContext&, std::span<Variant> a) {
  // Both numbers are converted before either is checked: a Null length raises 94 even when
  // the start is out of range.
  int32_t start = toLong(a[1]);
  // The -1 is never used, because the length is read only when given(a, 2) is true.
  int32_t length = given(a, 2) ? toLong(a[2]) : -1;
  // Start is 1-based, so 0 or a negative start raises InvalidProcedureCall.
  if (start < 1) throw AutoError(err::InvalidProcedureCall);
  size_t count = std::string::npos;
  // Passing the length through countArg rejects a negative length with the same error a bad start
  // raises.
  if (given(a, 2)) count = static_cast<size_t>(countArg(Variant(length)));
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v);
  // Start becomes a 0-based character index, so Mid("abcdef", 2, 3) passes 1 and 3 and yields
  // "bcd".
  return Variant(text::substr(s, static_cast<size_t>(start - 1), count));
}

// These are bit flags, so one trim template serves LTrim (1), RTrim (2) and Trim (3).
enum TrimSide { kLeft = 1, kRight = 2 };

template <int Sides>
Variant trim(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v);
  size_t b = 0, e = s.size();
  // Only the space character is stripped, and tabs and line breaks stay. Scanning bytes is enough
  // because no byte of a multi-byte UTF-8 sequence equals 0x20.
  if (Sides & kLeft)
    while (b < e && s[b] == ' ') ++b;
  // The right loop stops at b, so all-space text leaves b == e and gives an empty result.
  if (Sides & kRight)
    while (e > b && s[e - 1] == ' ') --e;
  return Variant(s.substr(b, e - b));
}

Variant fnSpace(CallContext&, std::span<Variant> a) {
  // Each space is one byte, so n is both the character count and the byte size given to
  // checkTextSize.
  int32_t n = countArg(a[0]);
  checkTextSize(static_cast<size_t>(n));
  return Variant(std::string(static_cast<size_t>(n), ' '));
}

Variant fnString(CallContext&, std::span<Variant> a) {
  // The count is checked first, then the character. A text gives its first character, and a number
  // gives a Windows-1252 byte.
  int32_t n = countArg(a[0]);
  Variant c = plain(a[1]);
  if (c.isNull()) return Variant::null();
  char32_t ch;
  if (c.isString()) {
    ch = firstChar(c);
  } else {
    // A character code beyond 255 is taken modulo 256.
    int32_t code = toLong(c) % 256;
    // C++ % keeps the dividend's sign, so -1 % 256 is -1, and adding 256 makes it 255.
    if (code < 0) code += 256;
    ch = fromAnsi(static_cast<uint8_t>(code));
  }
  std::string one = charText(ch);
  // The size check counts bytes. String(3, "€") repeats a three-byte character and checks 9.
  checkTextSize(one.size() * static_cast<size_t>(n));
  std::string out;
  out.reserve(one.size() * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out += one;
  return Variant(std::move(out));
}

Variant fnStrComp(CallContext&, std::span<Variant> a) {
  // The compare mode, argument 2, is read through textCompareArg before the Null checks.
  bool ignoreCase = textCompareArg(a, 2);
  Variant x = plain(a[0]), y = plain(a[1]);
  if (x.isNull() || y.isNull()) return Variant::null();
  std::string s = toString(x), t = toString(y);
  int c = ignoreCase ? text::icompare(s, t) : text::compare(s, t);
  // The result is clamped to -1, 0 or 1 as an Integer, whatever magnitude compare returns.
  return Variant(static_cast<int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Variant fnStrReverse(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  // Unlike most functions here, Null raises InvalidUseOfNull instead of passing through.
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  // Reversing UTF-32 code points keeps each multi-byte character whole.
  std::u32string u = text::toU32(toString(v));
  return Variant(text::fromU32(std::u32string(u.rbegin(), u.rend())));
}

// ---- Escape and Unescape: the %XX / %uXXXX encoding of the language

bool keptByEscape(char32_t c) {
  // Letters, digits and @ * _ + - . / are copied as they are, and every other character is
  // encoded.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '*' ||
         c == '_' || c == '+' || c == '-' || c == '.' || c == '/';
}

// Writes v as exactly `digits` upper-case hex digits, most significant first, and drops higher
// bits. appendHex(out, 0xE9, 2) appends "E9".
void appendHex(std::string& out, unsigned v, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out.push_back(kHex[(v >> (4 * i)) & 0xF]);
}

Variant fnEscape(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v), out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // Characters are encoded by code point, not by UTF-8 bytes. é (U+00E9) becomes %E9 and €
    // (U+20AC) becomes %u20AC.
    char32_t c = text::decode(s, i);
    if (keptByEscape(c)) {
      // Every kept character is ASCII, so the cast to one byte is exact.
      out.push_back(static_cast<char>(c));
    } else if (c < 0x100) {
      out.push_back('%');
      appendHex(out, c, 2);
    } else if (c <= 0xFFFF) {
      out += "%u";
      appendHex(out, c, 4);
    } else {
      // Code points above U+FFFF are written as a surrogate pair, so U+1F600 gives %uD83D%uDE00.
      char32_t v2 = c - 0x10000;
      out += "%u";
      appendHex(out, 0xD800 + (v2 >> 10), 4);
      out += "%u";
      appendHex(out, 0xDC00 + (v2 & 0x3FF), 4);
    }
  }
  return Variant(std::move(out));
}

// Returns the value of one hex digit in either case, or -1 for anything else.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `digits` hex digits at s[i], or -1.
long hexAt(std::string_view s, size_t i, int digits) {
  // Running past the end counts as no number, so a trailing "%4" is kept as plain text.
  if (i + static_cast<size_t>(digits) > s.size()) return -1;
  long v = 0;
  for (int k = 0; k < digits; ++k) {
    int h = hexValue(s[i + static_cast<size_t>(k)]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Reverses Escape and accepts lower-case hex. A '%' not followed by a valid %uXXXX or %XX is
// copied literally.
Variant fnUnescape(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  std::string s = toString(v), out;
  out.reserve(s.size());
  // A high surrogate is held here until the next code shows whether it forms a pair.
  char32_t pendingHigh = 0;
  // For %uD83D%uDE00, pendingHigh becomes 0xD83D, then 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  // If the next code is not a low surrogate, the held one is written alone first.
  auto put = [&](char32_t c) {
    if (pendingHigh) {
      if (c >= 0xDC00 && c <= 0xDFFF) {
        text::append(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (c - 0xDC00));
        pendingHigh = 0;
        return;
      }
      text::append(out, pendingHigh);
      pendingHigh = 0;
    }
    if (c >= 0xD800 && c <= 0xDBFF) pendingHigh = c;
    else text::append(out, c);
  };
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '%') {
      // If the four characters after %u are not all hex, the two-digit form is tried at i + 1.
      // That fails on the 'u', so the '%' is copied as text.
      long u = (i + 1 < s.size() && s[i + 1] == 'u') ? hexAt(s, i + 2, 4) : -1;
      if (u >= 0) {
        put(static_cast<char32_t>(u));
        i += 6;
        continue;
      }
      long b = hexAt(s, i + 1, 2);
      if (b >= 0) {
        put(static_cast<char32_t>(b));
        i += 3;
        continue;
      }
    }
    size_t before = i;
    // With nothing pending, plain text is copied byte for byte. With a high surrogate pending, the
    // decoded character goes through put, so the lone surrogate is written ahead of it.
    char32_t c = text::decode(s, i);
    if (pendingHigh) put(c);
    else out.append(s, before, i - before);
  }
  // A high surrogate left at the end is written on its own.
  if (pendingHigh) text::append(out, pendingHigh);
  return Variant(std::move(out));
}

// The two numbers match each function's required and optional argument counts; for example, Mid
// and StrComp take 2 or 3.
const BuiltinDef kTable[] = {
    {"Len", fnLen, 1, 1},
    {"Chr", fnChr, 1, 1},
    {"ChrW", fnChrW, 1, 1},
    {"Asc", fnAsc, 1, 1},
    {"AscW", fnAscW, 1, 1},
    {"LCase", caseMap<text::lower>, 1, 1},
    {"UCase", caseMap<text::upper>, 1, 1},
    {"Left", fnLeft, 2, 2},
    {"Right", fnRight, 2, 2},
    {"Mid", fnMid, 2, 3},
    {"LTrim", trim<kLeft>, 1, 1},
    {"RTrim", trim<kRight>, 1, 1},
    {"Trim", trim<kLeft | kRight>, 1, 1},
    {"Space", fnSpace, 1, 1},
    {"String", fnString, 2, 2},
    {"StrComp", fnStrComp, 2, 3},
    {"StrReverse", fnStrReverse, 1, 1},
    {"Escape", fnEscape, 1, 1},
    {"Unescape", fnUnescape, 1, 1},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const BuiltinDef> stringBuiltins() { return kTable; }

}  // namespace vareru::vbs
