// Searching and splitting texts: InStr, InStrRev, Replace, Split, Join, Filter. Each runs in
// time linear in the length of its texts (one pass, results built by appending), so
// replacing or splitting a long text costs no more than reading it.
#include "core/text.h"
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lib/text_search.h"

namespace vareru::vbs {

namespace {

// A text argument that must not be Null (Replace, Split, Filter raise 94 for it).
std::string requiredText(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  return toString(v);
}

// Position (1-based, in characters) of `needle` in `hay` at or after character `start`;
// 0 when not found.
int32_t findFrom(const std::string& hay, const std::string& needle, int32_t start, bool ignoreCase) {
  size_t from = text::byteOffset(hay, static_cast<size_t>(start - 1));
  std::string_view rest = std::string_view(hay).substr(from);
  SearchText h(rest, ignoreCase);
  size_t at = h.text().find(searchKey(needle, ignoreCase));
  if (at == std::string_view::npos) return 0;
  return start + static_cast<int32_t>(text::length(rest.substr(0, h.original(at))));
}

Variant fnInStr(CallContext&, std::span<Variant> a) {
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
  std::string hay = toString(x), needle = toString(y);
  int32_t len = static_cast<int32_t>(text::length(hay));
  if (start > len) return Variant(int32_t{0});
  if (needle.empty()) return Variant(start);
  return Variant(findFrom(hay, needle, start, ignoreCase));
}

Variant fnInStrRev(CallContext&, std::span<Variant> a) {
  int32_t start = optLong(a, 2, -1);
  bool ignoreCase = textCompareArg(a, 3);
  if (start == 0 || start < -1) throw AutoError(err::InvalidProcedureCall);
  // Unlike InStr, both texts are required: Null raises 94 rather than giving Null.
  std::string hay = requiredText(a[0]), needle = requiredText(a[1]);
  int32_t len = static_cast<int32_t>(text::length(hay));
  if (start == -1) start = len;
  // A start past the end finds nothing, not even the empty text.
  if (start > len) return Variant(int32_t{0});
  if (needle.empty()) return Variant(start);
  // The match must end by character `start`: search the text cut there, from its end.
  std::string_view head = std::string_view(hay).substr(0, text::byteOffset(hay, static_cast<size_t>(start)));
  SearchText h(head, ignoreCase);
  size_t at = h.text().rfind(searchKey(needle, ignoreCase));
  if (at == std::string_view::npos) return Variant(int32_t{0});
  return Variant(static_cast<int32_t>(text::length(head.substr(0, h.original(at)))) + 1);
}

Variant fnReplace(CallContext&, std::span<Variant> a) {
  std::string s = requiredText(a[0]);
  std::string find = requiredText(a[1]);
  std::string with = requiredText(a[2]);
  int32_t start = optLong(a, 3, 1);
  int32_t count = optLong(a, 4, -1);
  bool ignoreCase = textCompareArg(a, 5);
  if (start < 1 || count < -1) throw AutoError(err::InvalidProcedureCall);
  // The result begins at `start`: what comes before it is dropped.
  std::string_view rest = std::string_view(s).substr(text::byteOffset(s, static_cast<size_t>(start - 1)));
  if (find.empty() || count == 0) return Variant(std::string(rest));
  std::string out;
  out.reserve(rest.size());
  bool firstPiece = true;
  splitText(rest, find, ignoreCase, count < 0 ? -1 : static_cast<long>(count) + 1, [&](size_t b, size_t e) {
    if (!firstPiece) {
      checkTextSize(out.size() + with.size());
      out += with;
    }
    firstPiece = false;
    out.append(rest, b, e - b);
  });
  return Variant(std::move(out));
}

Variant fnSplit(CallContext&, std::span<Variant> a) {
  std::string s = requiredText(a[0]);
  std::string sep = given(a, 1) ? requiredText(a[1]) : std::string(" ");
  int32_t count = optLong(a, 2, -1);
  bool ignoreCase = textCompareArg(a, 3);
  if (count < -1) throw AutoError(err::InvalidProcedureCall);
  std::vector<Variant> parts;
  if (s.empty() || count == 0) return Variant(SafeArray::fromValues(std::move(parts)));
  if (sep.empty()) {
    parts.emplace_back(std::move(s));
    return Variant(SafeArray::fromValues(std::move(parts)));
  }
  splitText(s, sep, ignoreCase, count, [&](size_t b, size_t e) {
    parts.emplace_back(std::string_view(s).substr(b, e - b));
  });
  return Variant(SafeArray::fromValues(std::move(parts)));
}

// The one-dimensional array argument of Join and Filter: Null raises 94, an object 438,
// anything else that is not a list of one dimension 13.
const SafeArray& listArg(const Variant& arg) {
  if (arg.isNull()) throw AutoError(err::InvalidUseOfNull);
  if (arg.isObject()) throw AutoError(err::NotSupported);
  if (!arg.isArray()) throw AutoError(err::TypeMismatch);
  const SafeArray& arr = *arg.arrayValue();
  if (arr.dims() > 1) throw AutoError(err::TypeMismatch);
  return arr;
}

// An element of a list as text: Null and arrays are not texts.
std::string elementText(const Variant& v) {
  if (v.isNull() || v.isArray()) throw AutoError(err::TypeMismatch);
  return toString(v);
}

Variant fnJoin(CallContext&, std::span<Variant> a) {
  const SafeArray& arr = listArg(a[0]);
  std::string sep = given(a, 1) ? requiredText(a[1]) : std::string(" ");
  std::string out;
  bool first = true;
  for (const Variant& v : arr.data()) {
    if (!first) out += sep;
    first = false;
    if (v.isString()) out += v.stringValue();
    else out += elementText(v);
    checkTextSize(out.size());
  }
  return Variant(std::move(out));
}

Variant fnFilter(CallContext&, std::span<Variant> a) {
  const SafeArray& arr = listArg(a[0]);
  std::string value = requiredText(a[1]);
  bool include = given(a, 2) ? toBool(a[2]) : true;
  bool ignoreCase = textCompareArg(a, 3);
  std::string key = searchKey(value, ignoreCase);
  std::vector<Variant> out;
  for (const Variant& v : arr.data()) {
    std::string s = elementText(v);
    SearchText h(s, ignoreCase);
    bool found = h.text().find(key) != std::string_view::npos;
    if (found == include) out.emplace_back(std::move(s));
  }
  return Variant(SafeArray::fromValues(std::move(out)));
}

const BuiltinDef kTable[] = {
    {"InStr", fnInStr, 2, 4},
    {"InStrRev", fnInStrRev, 2, 4},
    {"Replace", fnReplace, 3, 6},
    {"Split", fnSplit, 1, 4},
    {"Join", fnJoin, 1, 2},
    {"Filter", fnFilter, 2, 4},
};

}  // namespace

std::span<const BuiltinDef> searchBuiltins() { return kTable; }

}  // namespace vareru::vbs
