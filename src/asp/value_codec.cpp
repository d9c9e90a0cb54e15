/*
 * Turns a Variant into tagged bytes and back. Each value starts with a one-byte marker and is
 * followed by its payload in host byte order. Fixed-size numbers are written as their raw bytes;
 * texts and byte arrays as a 32-bit length and the bytes; arrays as a dimension count, each
 * bound's lower and count, then every element in turn. Reader walks the same layout with bounds
 * checks and raises the damaged error on anything that does not fit. Nesting is limited to 64
 * levels both ways.
 */
#include "asp/value_codec.h"

#include <cstring>

#include "core/auto_error.h"
#include "core/auto_object.h"

namespace vareru::asp {

namespace {

template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

// Type markers: the VarType number for plain values; arrays get markers of their own.
constexpr uint8_t kArrayMarker = 0xA0;
constexpr uint8_t kBytesMarker = 0xA1;

void encode(std::string& out, const Variant& value, std::string_view where, int depth) {
  const Variant* v = &value;
  // depth counts array nesting; beyond 64 levels the encoder raises out of stack space instead of
  // recursing further.
  if (depth > 64) throw AutoError(err::OutOfStackSpace);
  // Arrays and byte arrays take their own markers; the payload below is still chosen by type().
  uint8_t marker = v->isArray() ? kArrayMarker : v->isByteArray() ? kBytesMarker : static_cast<uint8_t>(v->type());
  out += static_cast<char>(marker);
  switch (v->type()) {
    case VT::Empty: case VT::Null: break;
    case VT::Boolean: out += v->boolValue() ? '\1' : '\0'; break;
    case VT::Byte: out += static_cast<char>(v->byteValue()); break;
    case VT::Integer: put(out, v->intValue()); break;
    case VT::Long: case VT::Error: put(out, v->longValue()); break;
    case VT::Single: put(out, v->singleValue()); break;
    case VT::Double: case VT::Date: put(out, v->doubleValue()); break;
    case VT::Currency: put(out, v->currencyValue().scaled); break;
    // The String "ab" is written as its marker, a 4-byte length of 2, then 'a' and 'b': 7 bytes in
    // all.
    case VT::String: case VT::ByteArray:
      put(out, static_cast<uint32_t>(v->bytesValue().size()));
      out += v->bytesValue();
      break;
    case VT::Array: {
      const SafeArray& a = *v->arrayValue();
      put(out, static_cast<uint32_t>(a.dims()));
      for (size_t d = 0; d < a.dims(); ++d) {
        put(out, a.bound(d).lower);
        put(out, a.bound(d).count);
      }
      for (const Variant& e : a.data()) encode(out, e, where, depth + 1);
      break;
    }
    default:
      // Objects, and any type not listed above, are refused; `where` names the table in the
      // message.
      throw AutoError(err::TypeMismatch,
                      std::string(where) + " holds values only (texts, numbers, dates, arrays): an object such as " +
                          typeName(*v) + " cannot be stored in it.",
                      "Active Server Pages");
  }
}

struct Reader {
  std::string_view s;
  size_t i = 0;
  [[noreturn]] static void damaged() {
    throw AutoError(err::TypeMismatch, "A stored session or application value is damaged.", "Active Server Pages");
  }
  template <class T>
  T get() {
    if (s.size() - i < sizeof(T)) damaged();
    T v;
    std::memcpy(&v, s.data() + i, sizeof(T));
    i += sizeof(T);
    return v;
  }
  Variant value(int depth) {
    // The same 64-level limit applies to reading; deeper input counts as damaged.
    if (depth > 64) damaged();
    uint8_t t = get<uint8_t>();
    if (t == kArrayMarker) return array(depth);
    if (t == kBytesMarker) return Variant::fromBytes(text());
    switch (static_cast<VT>(t)) {
      case VT::Empty: return Variant();
      case VT::Null: return Variant::null();
      case VT::Boolean: return Variant(get<uint8_t>() != 0);
      case VT::Byte: return Variant(get<uint8_t>());
      case VT::Integer: return Variant(get<int16_t>());
      case VT::Long: return Variant(get<int32_t>());
      case VT::Error: return Variant(ErrorCode{get<int32_t>()});
      case VT::Single: return Variant(get<float>());
      case VT::Double: return Variant(get<double>());
      case VT::Date: return Variant(Date{get<double>()});
      case VT::Currency: return Variant(Currency{get<int64_t>()});
      case VT::String: return Variant(text());
      // Any other marker falls through to the damaged error.
      default: break;
    }
    damaged();
  }
  std::string text() {
    uint32_t n = get<uint32_t>();
    // The length is checked against the bytes left before anything is copied.
    if (s.size() - i < n) damaged();
    std::string out(s.substr(i, n));
    i += n;
    return out;
  }
  Variant array(int depth) {
    uint32_t dims = get<uint32_t>();
    // A dimension count of zero or above 60 is taken as damaged.
    if (dims == 0 || dims > 60) damaged();
    std::vector<SafeArray::Bound> bounds(dims);
    size_t total = 1;
    for (auto& b : bounds) {
      b.lower = get<int32_t>();
      b.count = get<int32_t>();
      if (b.count < 0) damaged();
      total *= static_cast<size_t>(b.count);
      // Each element needs at least its marker byte, so more elements than input bytes cannot be
      // real. The check runs after each factor: counts 3 and 4 give 12 elements and need at least
      // 12 bytes.
      if (total > s.size()) damaged();  // each element takes at least a byte
    }
    auto a = makeRef<SafeArray>(std::move(bounds));
    // Elements are read in the same order that encode wrote a.data().
    for (Variant& e : a->data()) e = value(depth + 1);
    return Variant(a);
  }
};

}  // namespace

std::string encodeValue(const Variant& v, std::string_view where) {
  std::string out;
  encode(out, v, where, 0);
  return out;
}

Variant decodeValue(std::string_view bytes) {
  Reader r{bytes};
  Variant v = r.value(0);
  // Bytes left over after one complete value also count as damaged.
  if (r.i != bytes.size()) Reader::damaged();
  return v;
}

}  // namespace vareru::asp
