// Array, LBound and UBound.
#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

// A missing argument becomes an Empty element, so every argument, given or not, takes one place in
// the array.
Variant fnArray(CallContext&, std::span<Variant> a) {
  std::vector<Variant> values;
  values.reserve(a.size());
  for (Variant& v : a) values.push_back(v.isMissing() ? Variant() : v);
  return Variant(SafeArray::fromValues(std::move(values)));
}

// Shared by LBound and UBound. The dimension argument is one-based and defaults to 1; on a
// two-dimensional array, 3 or 0 raises 9. The dimension goes back in `dim`, zero-based.
const SafeArray& arrayArg(std::span<Variant> a, size_t& dim) {
  if (!a[0].isArray()) throw AutoError(err::TypeMismatch);
  const SafeArray& arr = *a[0].arrayValue();
  int32_t d = given(a, 1) ? toLong(a[1]) : 1;
  if (d < 1 || static_cast<size_t>(d) > arr.dims()) throw AutoError(err::SubscriptOutOfRange);
  dim = static_cast<size_t>(d - 1);
  return arr;
}

// A byte array has one dimension, numbered from 0.
bool byteArrayBound(std::span<Variant> a, int32_t& upper) {
  if (!a[0].isByteArray()) return false;
  // Only dimension 1 is accepted for a byte array.
  if (given(a, 1) && toLong(a[1]) != 1) throw AutoError(err::SubscriptOutOfRange);
  // An empty byte array gives -1, one below its lower bound 0.
  upper = static_cast<int32_t>(a[0].bytesValue().size()) - 1;
  return true;
}

Variant fnLBound(CallContext&, std::span<Variant> a) {
  int32_t upper;
  if (byteArrayBound(a, upper)) return Variant(int32_t{0});
  size_t dim;
  const SafeArray& arr = arrayArg(a, dim);
  return Variant(arr.lbound(dim));
}

Variant fnUBound(CallContext&, std::span<Variant> a) {
  int32_t upper;
  if (byteArrayBound(a, upper)) return Variant(upper);
  size_t dim;
  const SafeArray& arr = arrayArg(a, dim);
  return Variant(arr.ubound(dim));
}

// Array takes up to 255 arguments; the bound functions take the array and an optional dimension.
const BuiltinDef kTable[] = {
    {"Array", fnArray, 0, 255},
    {"LBound", fnLBound, 1, 2},
    {"UBound", fnUBound, 1, 2},
};

}  // namespace

std::span<const BuiltinDef> arrayBuiltins() { return kTable; }

}  // namespace vareru::vbs
