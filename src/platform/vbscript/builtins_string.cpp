// The character functions the language itself needs: Len, Chr, ChrW, Asc, AscW.
#include "core/text.h"
#include "core/variant_convert.h"
#include "platform/vbscript/builtins.h"

namespace vareru::vbs {

namespace {

// Objects are reduced to their default value first; Null gives Null, and any other value is
// measured on its string form.
Variant fnLen(CallContext&, std::span<Variant> a) {
  Variant v = a[0].isObject() ? valueOf(a[0]) : a[0];
  if (v.isNull()) return Variant::null();
  return Variant(static_cast<int32_t>(text::length(v.isString() ? v.stringValue() : toString(v))));
}

// Codes outside lo..hi raise Invalid procedure call; negative codes, allowed only for ChrW, wrap
// by 65536, so ChrW(-1) gives U+FFFF.
Variant charOf(int32_t code, int32_t lo, int32_t hi) {
  if (code < lo || code > hi) throw AutoError(err::InvalidProcedureCall);
  if (code < 0) code += 65536;
  std::string s;
  text::append(s, static_cast<char32_t>(code));
  return Variant(std::move(s));
}

Variant fnChr(CallContext&, std::span<Variant> a) { return charOf(toLong(a[0]), 0, 255); }
Variant fnChrW(CallContext&, std::span<Variant> a) { return charOf(toLong(a[0]), -32768, 65535); }

// Null and empty text raise errors. The first decoded character comes back as a 16-bit integer, so
// U+FFFF reads as -1, while characters above U+FFFF come back as a 32-bit integer.
Variant fnAsc(CallContext&, std::span<Variant> a) {
  Variant v = a[0].isObject() ? valueOf(a[0]) : a[0];
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  std::string s = toString(v);
  if (s.empty()) throw AutoError(err::InvalidProcedureCall);
  size_t i = 0;
  char32_t c = text::decode(s, i);
  if (c > 0xFFFF) return Variant(static_cast<int32_t>(c));
  return Variant(static_cast<int16_t>(static_cast<uint16_t>(c)));
}

const BuiltinDef kTable[] = {
    {"Len", fnLen, 1, 1},
    {"Chr", fnChr, 1, 1},
    {"ChrW", fnChrW, 1, 1},
    {"Asc", fnAsc, 1, 1},
    {"AscW", fnAsc, 1, 1},
};

}  // namespace

std::span<const BuiltinDef> stringBuiltins() { return kTable; }

}  // namespace vareru::vbs
