/*
 * Implements the out-of-line parts of Variant and SafeArray. Texts and byte arrays share one
 * reference-counted StringRep, and objects and arrays are reference-counted too. Copying a Variant
 * adds a reference and destroying it releases one. mutableString and mutableArray clone any store
 * whose count is above one, so other holders never see a write. SafeArray keeps its elements in
 * one vector with the first subscript varying fastest. When an array is destroyed, its elements
 * pass through releaseDeferred, which releases nested values in a loop on the current thread
 * instead of recursing.
 */
#include "core/variant.h"

#include <cstring>

#include "core/auto_object.h"

namespace vareru {

// One store serves both String and ByteArray, so fromBytes reuses the store the text constructor
// built and only changes the tag.
struct Variant::StringRep : RefCounted {
  std::string s;
  explicit StringRep(std::string v) : s(std::move(v)) {}
};

// Returned by reference when the type does not match, so it must outlive any caller rather than a
// single call.
static const std::string kEmptyString;

Variant::Variant(std::string_view s) : type_(VT::String) {
  u_.s = new StringRep(std::string(s));
  // This is the Variant's own reference; releaseRef gives it back.
  u_.s->addRef();
}

Variant::Variant(std::string&& s) : type_(VT::String) {
  u_.s = new StringRep(std::move(s));
  u_.s->addRef();
}

Variant Variant::fromBytes(std::string bytes) {
  // The bytes are moved into a text's StringRep and the tag is changed afterwards, so the bytes
  // are not copied again.
  Variant v(std::move(bytes));
  v.type_ = VT::ByteArray;
  return v;
}

Variant Variant::fromBytes(const void* data, size_t size) {
  return fromBytes(std::string(static_cast<const char*>(data), size));
}

Variant::Variant(Ref<AutoObject> o) noexcept : type_(VT::Object) { u_.o = o.detach(); }

Variant::Variant(Ref<SafeArray> a) noexcept : type_(VT::Array) { u_.a = a.detach(); }

void Variant::addRefRef() const noexcept {
  switch (type_) {
    case VT::String: case VT::ByteArray: u_.s->addRef(); break;
    // Only the Object case checks for null, since Nothing is an Object holding a null pointer.
    case VT::Object: if (u_.o) u_.o->addRef(); break;
    case VT::Array: u_.a->addRef(); break;
    default: break;
  }
}

Variant& Variant::assignShared(const Variant& o) noexcept {
  // The copy is made first and then swapped in. The copy takes its reference before tmp's
  // destructor releases the old value, which matters when o lives inside the value being replaced.
  if (this != &o) {
    Variant tmp(o);
    swap(tmp);
  }
  return *this;
}

Variant& Variant::moveShared(Variant& o) noexcept {
  if (this != &o) {
    // The old value goes last: `o` may live inside it (an element of an array held here).
    Variant old;
    old.type_ = type_;
    old.u_ = u_;
    type_ = o.type_;
    u_ = o.u_;
    // o keeps its old union bits, but as Empty its destructor releases nothing, so the reference
    // moves instead of being counted twice.
    o.type_ = VT::Empty;
  }
  return *this;
}

void Variant::releaseRef() noexcept {
  switch (type_) {
    case VT::String: case VT::ByteArray: u_.s->release(); break;
    case VT::Object: if (u_.o) u_.o->release(); break;
    case VT::Array: u_.a->release(); break;
    default: break;
  }
  // Leaving Empty behind means a second release, or the destructor, does nothing.
  type_ = VT::Empty;
}

bool Variant::isNumeric() const noexcept {
  switch (type_) {
    case VT::Integer: case VT::Long: case VT::Single: case VT::Double: case VT::Currency: case VT::Byte:
      return true;
    default:
      return false;
  }
}

const std::string& Variant::stringValue() const noexcept {
  // A byte array reads as empty here; only bytesValue exposes its bytes.
  return type_ == VT::String ? u_.s->s : kEmptyString;
}

const std::string& Variant::bytesValue() const noexcept {
  return type_ == VT::String || type_ == VT::ByteArray ? u_.s->s : kEmptyString;
}

std::string& Variant::mutableString() {
  // Any other type, a byte array included, is first replaced by a new empty text.
  if (type_ != VT::String) *this = Variant(std::string());
  // A shared store is cloned so other holders keep the old text. After b = a, writing through a
  // gives a its own store with count one, and b's store drops to count one.
  if (u_.s->refCount() > 1) {
    StringRep* copy = new StringRep(u_.s->s);
    copy->addRef();
    u_.s->release();
    u_.s = copy;
  }
  return u_.s->s;
}

SafeArray& Variant::mutableArray() {
  if (type_ != VT::Array) *this = Variant(makeRef<SafeArray>());
  if (u_.a->refCount() > 1) {
    // The copy duplicates the element Variants, which only add references to nested texts and
    // arrays; those are unshared in turn when they are written.
    SafeArray* copy = new SafeArray(*u_.a);
    copy->addRef();
    u_.a->release();
    u_.a = copy;
  }
  return *u_.a;
}

bool Variant::sameAs(const Variant& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case VT::Empty: case VT::Null: return true;
    case VT::Boolean: return u_.b == o.u_.b;
    case VT::Byte: return u_.by == o.u_.by;
    case VT::Integer: return u_.i == o.u_.i;
    case VT::Long: case VT::Error: return u_.l == o.u_.l;
    // Floating values compare with ==, so a NaN is never the same as itself, while 0 and -0 are
    // the same.
    case VT::Single: return u_.f == o.u_.f;
    case VT::Double: case VT::Date: return u_.d == o.u_.d;
    case VT::Currency: return u_.cy == o.u_.cy;
    case VT::String: case VT::ByteArray: return u_.s->s == o.u_.s->s;
    case VT::Object: return u_.o == o.u_.o;
    case VT::Array: {
      // Two distinct arrays are the same when their dimensions, bounds and every element in
      // storage order match, with elements compared recursively.
      if (u_.a == o.u_.a) return true;
      const SafeArray& a = *u_.a;
      const SafeArray& b = *o.u_.a;
      if (a.dims() != b.dims() || a.size() != b.size()) return false;
      for (size_t d = 0; d < a.dims(); ++d)
        if (a.lbound(d) != b.lbound(d) || a.ubound(d) != b.ubound(d)) return false;
      for (size_t k = 0; k < a.size(); ++k)
        if (!a.data()[k].sameAs(b.data()[k])) return false;
      return true;
    }
    default: return false;
  }
}

// ---- SafeArray

SafeArray::SafeArray(std::vector<Bound> bounds) : bounds_(std::move(bounds)) {
  // Zero dimensions mean no elements; otherwise the size is the product of the counts, so {lower
  // 0, count 3} and {lower 1, count 4} give 12. Checking after each multiply keeps n at most 2^28
  // before the next count, so the product cannot wrap before it is checked.
  size_t n = bounds_.empty() ? 0 : 1;
  for (const Bound& b : bounds_) {
    if (b.count < 0) throw AutoError(err::SubscriptOutOfRange);
    n *= static_cast<size_t>(b.count);
    if (n > (size_t{1} << 28)) throw AutoError(err::OutOfMemory);
  }
  data_.resize(n);
}

Ref<SafeArray> SafeArray::fromValues(std::vector<Variant> values) {
  auto a = makeRef<SafeArray>();
  a->bounds_ = {Bound{0, static_cast<int32_t>(values.size())}};
  a->data_ = std::move(values);
  return a;
}

size_t SafeArray::offset(const int32_t* subscripts, size_t n) const {
  if (n != bounds_.size()) throw AutoError(err::SubscriptOutOfRange);
  size_t off = 0, stride = 1;
  for (size_t d = 0; d < n; ++d) {
    // This is worked on 64 bits so extreme lower bounds cannot overflow. With bounds {1, 3} and
    // {0, 2}, subscripts (2, 1) give offset 1 + 1 * 3 = 4.
    int64_t i = static_cast<int64_t>(subscripts[d]) - bounds_[d].lower;
    if (i < 0 || i >= bounds_[d].count) throw AutoError(err::SubscriptOutOfRange);
    off += static_cast<size_t>(i) * stride;
    stride *= static_cast<size_t>(bounds_[d].count);
  }
  return off;
}

Variant& SafeArray::at(const int32_t* subscripts, size_t n) { return data_[offset(subscripts, n)]; }
const Variant& SafeArray::at(const int32_t* subscripts, size_t n) const { return data_[offset(subscripts, n)]; }

void SafeArray::redim(std::vector<Bound> bounds, bool preserve) {
  if (fixed_) throw AutoError(err::ArrayFixedOrLocked);
  if (!preserve || bounds_.empty() || data_.empty()) {
    // Building fresh first validates the new bounds, so a throw leaves this array unchanged.
    SafeArray fresh(std::move(bounds));
    bounds_ = std::move(fresh.bounds_);
    data_ = std::move(fresh.data_);
    return;
  }
  if (bounds.size() != bounds_.size()) throw AutoError(err::SubscriptOutOfRange);
  // Every dimension but the last must match. The last dimension's lower bound may change too, and
  // elements keep their storage position when it does.
  for (size_t d = 0; d + 1 < bounds.size(); ++d)
    if (bounds[d].lower != bounds_[d].lower || bounds[d].count != bounds_[d].count)
      throw AutoError(err::SubscriptOutOfRange);
  // Only the last dimension changes; with the first index varying fastest the kept elements
  // are a prefix of the storage.
  SafeArray fresh(bounds);
  // Growing {0,2},{0,3} to {0,2},{0,5} keeps the first 6 elements and leaves 4 Empty; shrinking to
  // {0,2},{0,1} keeps 2.
  size_t keep = std::min(fresh.data_.size(), data_.size());
  for (size_t k = 0; k < keep; ++k) fresh.data_[k] = std::move(data_[k]);
  bounds_ = std::move(fresh.bounds_);
  data_ = std::move(fresh.data_);
}

void SafeArray::destroy() const noexcept {
  // Elements go through releaseDeferred so that a chain of nested arrays does not recurse through
  // destroy; const_cast is needed because destroy is const.
  releaseDeferred(const_cast<SafeArray*>(this)->data_);
  delete this;
}

void releaseDeferred(std::vector<Variant>& values) noexcept {
  thread_local std::vector<Variant> pending;
  thread_local bool draining = false;
  // Only texts, objects and arrays are moved out, leaving them Empty; byte arrays and plain values
  // stay in the vector and are released with it.
  for (Variant& v : values) {
    if (v.isString() || v.isObject() || v.isArray()) {
      try {
        pending.push_back(std::move(v));
      } catch (...) {
        v = Variant();  // no room to defer: release at once
      }
    }
  }
  // A nested call, made while an outer call is draining, only queues its values and returns. The
  // outer loop then releases them, so stack depth stays flat however long the chain is.
  if (draining) return;
  draining = true;
  while (!pending.empty()) {
    Variant v = std::move(pending.back());
    pending.pop_back();
    v = Variant();  // may destroy objects that defer their own contents
  }
  draining = false;
}

// ---- type names

std::string typeName(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: return "Empty";
    case VT::Null: return "Null";
    case VT::Integer: return "Integer";
    case VT::Long: return "Long";
    case VT::Single: return "Single";
    case VT::Double: return "Double";
    case VT::Currency: return "Currency";
    case VT::Date: return "Date";
    case VT::String: return "String";
    // A null object reports "Nothing"; any other object reports its own type name.
    case VT::Object: return v.objectValue() ? v.objectValue()->typeName() : "Nothing";
    case VT::Error: return "Error";
    case VT::Boolean: return "Boolean";
    case VT::Byte: return "Byte";
    case VT::Array: return "Variant()";
    case VT::ByteArray: return "Byte()";
    default: return "Unknown";
  }
}

int32_t varType(const Variant& v) {
  // VT::Array is a bare 0x2000, so the element type Variant (12) is added here; ByteArray already
  // carries its 17.
  if (v.isArray()) return 8192 + 12;
  if (v.isByteArray()) return 8192 + 17;
  return static_cast<int32_t>(v.type());
}

}  // namespace vareru
