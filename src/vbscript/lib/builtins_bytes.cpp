// Byte functions: LenB, LeftB, RightB, MidB, InStrB, AscB, ChrB. They count bytes where the
// character functions count characters. A byte array gives its own bytes; a text gives the
// bytes of its UTF-8 form, since texts are UTF-8 inside (LenB("é") is 2, where a UTF-16 engine
// says 2 for any one character). The results are texts holding those bytes, so that binary
// data cut with MidB and joined with & stays byte-exact, which upload parsers depend on: they
// find the boundary with InStrB(data, ChrB(13) & ChrB(10)) and copy the parts with MidB.
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

// The bytes of an argument; false for Null (the function then gives Null).
bool bytesOf(const Variant& arg, std::string& out) {
  Variant v = plain(arg);
  if (v.isNull()) return false;
  if (v.isString() || v.isByteArray()) out = v.bytesValue();
  else out = toString(v);
  return true;
}

int32_t countArg(const Variant& v) {
  int32_t n = toLong(v);
  if (n < 0) throw AutoError(err::InvalidProcedureCall);
  return n;
}

Variant fnLenB(CallContext&, std::span<Variant> a) {
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  if (v.isString() || v.isByteArray()) return Variant(static_cast<int32_t>(v.bytesValue().size()));
  return Variant(static_cast<int32_t>(toString(v).size()));
}

Variant fnLeftB(CallContext&, std::span<Variant> a) {
  size_t n = static_cast<size_t>(countArg(a[1]));
  std::string s;
  if (!bytesOf(a[0], s)) return Variant::null();
  if (n < s.size()) s.resize(n);
  return Variant(std::move(s));
}

Variant fnRightB(CallContext&, std::span<Variant> a) {
  size_t n = static_cast<size_t>(countArg(a[1]));
  std::string s;
  if (!bytesOf(a[0], s)) return Variant::null();
  if (n >= s.size()) return Variant(std::move(s));
  return Variant(s.substr(s.size() - n));
}

Variant fnMidB(CallContext&, std::span<Variant> a) {
  // As Mid: both numbers are converted (a Null raising 94) before either is checked.
  int32_t start = toLong(a[1]);
  int32_t length = given(a, 2) ? toLong(a[2]) : -1;
  if (start < 1) throw AutoError(err::InvalidProcedureCall);
  size_t count = given(a, 2) ? static_cast<size_t>(countArg(Variant(length))) : std::string::npos;
  Variant v = plain(a[0]);
  if (v.isNull()) return Variant::null();
  // Reading straight from the shared bytes: MidB over a large upload runs once per part.
  std::string copy;
  const std::string& s = v.isString() || v.isByteArray() ? v.bytesValue() : (copy = toString(v));
  size_t from = static_cast<size_t>(start - 1);
  if (from >= s.size()) return Variant(std::string());
  return Variant(s.substr(from, count));
}

// ASCII letters fold for a text comparison; other bytes compare as they are.
unsigned char foldByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

Variant fnInStrB(CallContext&, std::span<Variant> a) {
  int32_t start = 1;
  size_t first = 0;
  if (a.size() >= 3) {
    start = toLong(a[0]);
    first = 1;
  }
  bool ignoreCase = textCompareArg(a, 3);
  if (start < 1) throw AutoError(err::InvalidProcedureCall);
  Variant x = plain(a[first]), y = plain(a[first + 1]);
  if (x.isNull() || y.isNull()) return Variant::null();
  std::string hayCopy, needle;
  const std::string& hay = x.isString() || x.isByteArray() ? x.bytesValue() : (hayCopy = toString(x));
  bytesOf(y, needle);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= hay.size()) return Variant(int32_t{0});
  if (needle.empty()) return Variant(start);
  size_t at;
  if (!ignoreCase) {
    at = hay.find(needle, from);
  } else {
    at = std::string::npos;
    for (size_t i = from; i + needle.size() <= hay.size() && at == std::string::npos; ++i) {
      size_t k = 0;
      while (k < needle.size() && foldByte(static_cast<unsigned char>(hay[i + k])) ==
                                      foldByte(static_cast<unsigned char>(needle[k])))
        ++k;
      if (k == needle.size()) at = i;
    }
  }
  return Variant(at == std::string::npos ? int32_t{0} : static_cast<int32_t>(at + 1));
}

Variant fnAscB(CallContext&, std::span<Variant> a) {
  std::string s;
  if (!bytesOf(a[0], s)) throw AutoError(err::InvalidUseOfNull);
  if (s.empty()) throw AutoError(err::InvalidProcedureCall);
  return Variant(static_cast<int16_t>(static_cast<unsigned char>(s[0])));
}

Variant fnChrB(CallContext&, std::span<Variant> a) {
  int32_t code = toLong(a[0]);
  if (code < 0 || code > 255) throw AutoError(err::InvalidProcedureCall);
  return Variant(std::string(1, static_cast<char>(code)));
}

const BuiltinDef kTable[] = {
    {"LenB", fnLenB, 1, 1},
    {"LeftB", fnLeftB, 2, 2},
    {"RightB", fnRightB, 2, 2},
    {"MidB", fnMidB, 2, 3},
    {"InStrB", fnInStrB, 2, 4},
    {"AscB", fnAscB, 1, 1},
    {"ChrB", fnChrB, 1, 1},
};

}  // namespace

std::span<const BuiltinDef> byteBuiltins() { return kTable; }

}  // namespace vareru::vbs
