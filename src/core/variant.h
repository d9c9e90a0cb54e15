#pragma once
// Variant: the dynamic value of the object model and of scripts. It holds what an automation
// VARIANT holds (Empty, Null, Boolean, Byte, Integer, Long, Single, Double, Currency, Date,
// String, Object, Error, arrays of Variants and arrays of Bytes) in 16 bytes. Numbers never allocate; texts and
// arrays are shared and copied on write, so passing values around is cheap and `s = s & x` can
// append in place when the text has one owner.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref.h"

namespace vareru {

class AutoObject;
class SafeArray;

// Type codes are the automation VARTYPE numbers, which scripts see through VarType().
enum class VT : uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,
  Boolean = 11,
  Variant = 12,
  Byte = 17,
  Array = 0x2000,
  // An array of Bytes (binary data: uploads, BLOB columns, streams). Its bytes are kept packed,
  // in the same shared store a text uses, so turning binary data into a text and back copies
  // nothing. Scripts read it only through the byte functions (MidB, AscB...), as in VBScript,
  // where indexing a byte array is a type mismatch.
  ByteArray = 0x2000 | 17,
};

// Currency: a 64-bit integer holding the value times 10,000.
struct Currency {
  int64_t scaled = 0;
  static constexpr int64_t kScale = 10000;
  friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// Date: days since 1899-12-30 with the time as the fraction (an OLE date).
struct Date {
  double serial = 0;
  friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
};

// An Error value; the script engine passes a missing optional argument as DISP_E_PARAMNOTFOUND.
struct ErrorCode {
  int32_t code = 0;
  static constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004u);
};

class Variant {
 public:
  Variant() noexcept : type_(VT::Empty) { u_.l = 0; }
  Variant(bool b) noexcept : type_(VT::Boolean) { u_.b = b; }
  Variant(uint8_t b) noexcept : type_(VT::Byte) { u_.by = b; }
  Variant(int16_t i) noexcept : type_(VT::Integer) { u_.i = i; }
  Variant(int32_t l) noexcept : type_(VT::Long) { u_.l = l; }
  Variant(float f) noexcept : type_(VT::Single) { u_.f = f; }
  Variant(double d) noexcept : type_(VT::Double) { u_.d = d; }
  Variant(Currency c) noexcept : type_(VT::Currency) { u_.cy = c.scaled; }
  Variant(Date d) noexcept : type_(VT::Date) { u_.d = d.serial; }
  Variant(ErrorCode e) noexcept : type_(VT::Error) { u_.l = e.code; }
  Variant(std::string_view s);
  Variant(const std::string& s) : Variant(std::string_view(s)) {}
  Variant(std::string&& s);
  Variant(const char* s) : Variant(std::string_view(s)) {}
  Variant(Ref<AutoObject> o) noexcept;
  template <class T>
  Variant(const Ref<T>& o) noexcept : Variant(Ref<AutoObject>(o)) {}
  Variant(Ref<SafeArray> a) noexcept;
  // Disallow accidental conversions from pointers and 64-bit integers.
  Variant(const void*) = delete;
  Variant(int64_t) = delete;
  Variant(uint64_t) = delete;
  Variant(long long) = delete;
  Variant(unsigned long long) = delete;

  static Variant null() noexcept { Variant v; v.type_ = VT::Null; return v; }
  static Variant nothing() noexcept { return Variant(Ref<AutoObject>()); }
  static Variant missing() noexcept { return Variant(ErrorCode{ErrorCode::kParamNotFound}); }
  // A byte array holding these bytes.
  static Variant fromBytes(std::string bytes);
  static Variant fromBytes(const void* data, size_t size);

  // Copies and assignments are inline: numbers are copied bit for bit, which arithmetic in
  // script loops depends on for speed.
  Variant(const Variant& o) noexcept : type_(o.type_), u_(o.u_) {
    if (hasRef()) addRefRef();
  }
  Variant(Variant&& o) noexcept : type_(o.type_), u_(o.u_) { o.type_ = VT::Empty; }
  Variant& operator=(const Variant& o) noexcept {
    if (!hasRef() && !o.hasRef()) {
      type_ = o.type_;
      u_ = o.u_;
      return *this;
    }
    return assignShared(o);
  }
  Variant& operator=(Variant&& o) noexcept {
    if (!hasRef() && this != &o) {
      type_ = o.type_;
      u_ = o.u_;
      o.type_ = VT::Empty;
      return *this;
    }
    return moveShared(o);
  }
  ~Variant() { if (hasRef()) releaseRef(); }

  VT type() const noexcept { return type_; }
  bool isEmpty() const noexcept { return type_ == VT::Empty; }
  bool isNull() const noexcept { return type_ == VT::Null; }
  bool isString() const noexcept { return type_ == VT::String; }
  bool isObject() const noexcept { return type_ == VT::Object; }
  bool isArray() const noexcept { return type_ == VT::Array; }
  bool isByteArray() const noexcept { return type_ == VT::ByteArray; }
  bool isMissing() const noexcept { return type_ == VT::Error && u_.l == ErrorCode::kParamNotFound; }
  // Integer, Long, Byte, Single, Double, Currency (not Boolean, not Date).
  bool isNumeric() const noexcept;

  // Raw access; the caller has checked the type.
  bool boolValue() const noexcept { return u_.b; }
  uint8_t byteValue() const noexcept { return u_.by; }
  int16_t intValue() const noexcept { return u_.i; }
  int32_t longValue() const noexcept { return u_.l; }
  float singleValue() const noexcept { return u_.f; }
  double doubleValue() const noexcept { return u_.d; }
  Currency currencyValue() const noexcept { return Currency{u_.cy}; }
  Date dateValue() const noexcept { return Date{u_.d}; }
  int32_t errorValue() const noexcept { return u_.l; }
  const std::string& stringValue() const noexcept;
  // The bytes of a byte array or of a text; empty for anything else.
  const std::string& bytesValue() const noexcept;
  // The text for writing; unshares it first, so appending in place is safe.
  std::string& mutableString();
  AutoObject* objectValue() const noexcept { return type_ == VT::Object ? u_.o : nullptr; }
  Ref<AutoObject> objectRef() const noexcept { return Ref<AutoObject>(objectValue()); }
  SafeArray* arrayValue() const noexcept { return type_ == VT::Array ? u_.a : nullptr; }
  // The array for writing; unshares it first (arrays are values in scripts).
  SafeArray& mutableArray();

  void clear() noexcept { *this = Variant(); }
  void swap(Variant& o) noexcept { std::swap(type_, o.type_); std::swap(u_, o.u_); }

  // Exact identity of type and value (texts compared exactly, objects by identity); for tests
  // and caches, not the script '=' operator.
  bool sameAs(const Variant& o) const;

 private:
  struct StringRep;
  bool hasRef() const noexcept {
    return type_ == VT::String || type_ == VT::Object || type_ == VT::Array || type_ == VT::ByteArray;
  }
  void releaseRef() noexcept;
  void addRefRef() const noexcept;
  // The assignments where a reference count changes, out of line so the common ones inline.
  Variant& assignShared(const Variant& o) noexcept;
  Variant& moveShared(Variant& o) noexcept;

  VT type_;
  union U {
    bool b;
    uint8_t by;
    int16_t i;
    int32_t l;
    float f;
    double d;
    int64_t cy;
    StringRep* s;
    AutoObject* o;
    SafeArray* a;
  } u_;

  friend class SafeArray;
};

// An array of Variants with one or more dimensions. Elements are stored with the first index
// varying fastest, the order For Each walks them.
class SafeArray : public RefCounted {
 public:
  struct Bound {
    int32_t lower = 0;
    int32_t count = 0;
  };
  SafeArray() = default;
  explicit SafeArray(std::vector<Bound> bounds);
  // A one-dimensional array with lower bound 0 holding the given values.
  static Ref<SafeArray> fromValues(std::vector<Variant> values);

  size_t dims() const noexcept { return bounds_.size(); }
  const Bound& bound(size_t dim) const { return bounds_.at(dim); }
  int32_t lbound(size_t dim) const { return bounds_.at(dim).lower; }
  int32_t ubound(size_t dim) const { return bounds_.at(dim).lower + bounds_.at(dim).count - 1; }
  size_t size() const noexcept { return data_.size(); }
  std::vector<Variant>& data() noexcept { return data_; }
  const std::vector<Variant>& data() const noexcept { return data_; }

  // Element by subscripts; raises "Subscript out of range" (9) for a wrong count or value.
  Variant& at(const int32_t* subscripts, size_t n);
  const Variant& at(const int32_t* subscripts, size_t n) const;
  Variant& at(int32_t i) { return at(&i, 1); }

  // ReDim: new bounds; with preserve only the last dimension may change and elements keep
  // their values.
  void redim(std::vector<Bound> bounds, bool preserve);
  // Fixed arrays (declared with sizes in Dim) refuse ReDim.
  bool fixed() const noexcept { return fixed_; }
  void setFixed(bool f) noexcept { fixed_ = f; }

 protected:
  void destroy() const noexcept override;

 private:
  size_t offset(const int32_t* subscripts, size_t n) const;
  std::vector<Bound> bounds_;
  std::vector<Variant> data_;
  bool fixed_ = false;
};

// Empties the values without recursing into what they hold: a long chain of objects or arrays
// (a linked list a script built) is released one link at a time instead of one stack frame
// per link. Objects and arrays call this for their contents when they are destroyed.
void releaseDeferred(std::vector<Variant>& values) noexcept;

// The VBScript type name of a value ("Empty", "Long", "String", the class name of an object...).
std::string typeName(const Variant& v);
// The VarType() number (arrays: 8192 + 12, byte arrays 8192 + 17).
int32_t varType(const Variant& v);

}  // namespace vareru
