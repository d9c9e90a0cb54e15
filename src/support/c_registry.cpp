#include "support/c_registry.h"

#include <cstdlib>
#include <optional>

#include "core/class_factory.h"
#include "core/engine_state.h"

namespace vareru {

using registry::RegistryError;
using registry::RegValue;

const MemberTable& cRegistry::members() {
  // File-type associations belong to the Windows shell; this platform keeps them in desktop
  // files that a package installs, so the two association members change nothing and answer
  // False, whatever they are given.
  auto noAssociation = [](AutoObject&, std::span<Variant>) { return Variant(false); };
  static const MemberTable t("cRegistry", {
      prop("ClassKey", &cRegistry::ClassKey, &cRegistry::setClassKey),
      prop("SectionKey", &cRegistry::SectionKey, &cRegistry::setSectionKey),
      prop("ValueKey", &cRegistry::ValueKey, &cRegistry::setValueKey),
      prop("ValueType", &cRegistry::ValueType, &cRegistry::setValueType),
      prop("Default", &cRegistry::Default, &cRegistry::setDefault),
      prop("Value", &cRegistry::Value, &cRegistry::setValue),
      method("EnumerateValues", &cRegistry::EnumerateValues),
      method("EnumerateSections", &cRegistry::EnumerateSections),
      method("KeyExists", &cRegistry::KeyExists),
      method("CreateKey", &cRegistry::CreateKey),
      method("DeleteKey", &cRegistry::DeleteKey),
      method("DeleteValue", &cRegistry::DeleteValue),
      raw("CreateEXEAssociation", noAssociation),
      raw("CreateAdditionalEXEAssociations", noAssociation),
  });
  return t;
}

namespace {

const std::string kSource = std::string(kLibraryName) + ".cRegistry";

// A store that cannot be read is reported with the store's own text (file and line).
[[noreturn]] void raiseStoreFailure(const RegistryError& e) {
  throw AutoError(err::RegistryPlatformFailure, e.what(), kSource);
}

bool unreadable(const RegistryError& e) {
  return e.kind() == RegistryError::Damaged || e.kind() == RegistryError::Unreadable;
}

// The value's text, or nothing for a value without one (Null, an array).
std::optional<std::string> textOf(const Variant& v) {
  try {
    return toString(v);
  } catch (const AutoError&) {
    return std::nullopt;
  }
}

// %NAME% replaced by the environment variable's value; a name that is not set stays as it
// is, percent signs included.
std::string expandEnvironment(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find('%', i);
    if (open == std::string_view::npos) break;
    size_t close = s.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(s.substr(i, open - i));
    std::string name(s.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) {
      out += value;
      i = close + 1;
    } else {
      // The closing sign may open the next name.
      out.push_back('%');
      out.append(name);
      i = close;
    }
  }
  out.append(s.substr(i));
  return out;
}

// A text is stored as expandable when a "%" is followed, at least two characters later, by
// another "%".
bool looksExpandable(std::string_view s) {
  size_t first = s.find('%');
  return first != std::string_view::npos && s.find('%', first + 2) != std::string_view::npos;
}

// The bytes of a one-dimensional array whose elements are bytes (or whole numbers 0..255).
std::optional<std::vector<uint8_t>> byteArray(const Variant& v) {
  const SafeArray* a = v.arrayValue();
  if (!a || a->dims() != 1) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(a->size());
  for (const Variant& e : a->data()) {
    int32_t n;
    switch (e.type()) {
      case VT::Byte: n = e.byteValue(); break;
      case VT::Integer: n = e.intValue(); break;
      case VT::Long: n = e.longValue(); break;
      default: return std::nullopt;
    }
    if (n < 0 || n > 255) return std::nullopt;
    out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

Variant oneBasedList(const std::vector<std::string>& names) {
  auto a = makeRef<SafeArray>(std::vector<SafeArray::Bound>{{1, static_cast<int32_t>(names.size())}});
  for (size_t i = 0; i < names.size(); ++i) a->data()[i] = Variant(names[i]);
  return Variant(a);
}

uint32_t littleEndian(const std::vector<uint8_t>& b) {
  uint32_t n = 0;
  for (size_t i = 0; i < 4 && i < b.size(); ++i) n |= static_cast<uint32_t>(b[i]) << (8 * i);
  return n;
}

}  // namespace

Variant cRegistry::Value() {
  auto root = registry::rootFromHandle(classKey_);
  if (!root) return default_;
  std::optional<RegValue> v;
  try {
    v = store_.value(*root, sectionKey_, valueKey_);
  } catch (const RegistryError& e) {
    raiseStoreFailure(e);
  }
  if (!v) return default_;
  valueType_ = static_cast<int32_t>(v->type);
  switch (v->type) {
    case registry::kText:
      return Variant(v->text);
    case registry::kExpandText:
      return Variant(expandEnvironment(v->text));
    case registry::kMultiText: {
      // The stored list less its final terminating NUL: every item ends with one NUL.
      std::string joined;
      for (const std::string& item : v->items) {
        joined += item;
        joined.push_back('\0');
      }
      return Variant(std::move(joined));
    }
    case registry::kNumber:
      return Variant(static_cast<int32_t>(littleEndian(v->bytes)));
    case registry::kNumberBigEndian:
      return Variant(static_cast<int32_t>(__builtin_bswap32(littleEndian(v->bytes))));
    default: {
      std::vector<Variant> bytes;
      bytes.reserve(v->bytes.size());
      for (uint8_t b : v->bytes) bytes.emplace_back(b);
      return Variant(SafeArray::fromValues(std::move(bytes)));
    }
  }
}

void cRegistry::raiseWriteFailed(const Variant& value) const {
  // The text names the value that could not be written.
  throw AutoError(err::RegistryWriteFailed,
                  "Failed to set registry value Key: '" + std::to_string(classKey_) + "',Section: '" + sectionKey_ +
                      "',Key: '" + valueKey_ + "' to value: '" + textOf(value).value_or("") + "'",
                  kSource);
}

void cRegistry::setValue(const Variant& value) {
  auto root = registry::rootFromHandle(classKey_);
  if (!root) raiseWriteFailed(value);
  try {
    switch (valueType_) {
      case registry::kText:
      case registry::kExpandText: {
        std::optional<std::string> s = textOf(value);
        if (!s) break;
        uint32_t type = looksExpandable(*s) ? registry::kExpandText : registry::kText;
        store_.setValue(*root, sectionKey_, valueKey_, RegValue::makeText(std::move(*s), type));
        return;
      }
      case registry::kBinary: {
        auto bytes = byteArray(value);
        if (!bytes) raiseWriteFailed(value);
        store_.setValue(*root, sectionKey_, valueKey_, RegValue::makeBytes(std::move(*bytes)));
        return;
      }
      case registry::kNumber:
      case registry::kNumberBigEndian:
        // Only whole numbers of 16 or 32 bits are stored, and always as a plain number.
        if (value.type() == VT::Integer || value.type() == VT::Long) {
          int32_t n = value.type() == VT::Integer ? value.intValue() : value.longValue();
          store_.setValue(*root, sectionKey_, valueKey_, RegValue::makeNumber(static_cast<uint32_t>(n)));
          return;
        }
        break;
      default:
        break;
    }
    // A type or kind of value that is not stored: the key is still created.
    store_.createKey(*root, sectionKey_);
  } catch (const RegistryError& e) {
    if (unreadable(e)) raiseStoreFailure(e);
    raiseWriteFailed(value);
  }
}

void cRegistry::endBatch() {
  try {
    store_.endBatch();
  } catch (const RegistryError& e) {
    if (unreadable(e)) raiseStoreFailure(e);
    throw AutoError(err::RegistryWriteFailed, std::string("Failed to save registry values: ") + e.what(), kSource);
  }
}

bool cRegistry::enumerate(Variant& list, Variant& count, bool sections) {
  list = oneBasedList({});
  count = Variant(int32_t(0));
  auto root = registry::rootFromHandle(classKey_);
  if (!root) return true;
  std::optional<std::vector<std::string>> names;
  try {
    names = sections ? store_.subkeyNames(*root, sectionKey_) : store_.valueNames(*root, sectionKey_);
  } catch (const RegistryError& e) {
    raiseStoreFailure(e);
  }
  if (names) {
    list = oneBasedList(*names);
    count = Variant(static_cast<int32_t>(names->size()));
  }
  return true;
}

bool cRegistry::EnumerateValues(Variant& sKeyNames, Variant& iKeyCount) {
  return enumerate(sKeyNames, iKeyCount, false);
}

bool cRegistry::EnumerateSections(Variant& sSect, Variant& iSectCount) { return enumerate(sSect, iSectCount, true); }

template <class Op>
bool cRegistry::keyOperation(Op op) {
  auto root = registry::rootFromHandle(classKey_);
  if (!root) return false;
  try {
    return op(*root);
  } catch (const RegistryError& e) {
    if (unreadable(e)) raiseStoreFailure(e);
    return false;
  }
}

bool cRegistry::KeyExists() {
  return keyOperation([&](registry::Root root) { return store_.keyExists(root, sectionKey_); });
}

bool cRegistry::CreateKey() {
  return keyOperation([&](registry::Root root) {
    store_.createKey(root, sectionKey_);
    return true;
  });
}

bool cRegistry::DeleteKey() {
  return keyOperation([&](registry::Root root) { return store_.deleteKey(root, sectionKey_); });
}

bool cRegistry::DeleteValue() {
  return keyOperation([&](registry::Root root) { return store_.deleteValue(root, sectionKey_, valueKey_); });
}

cRegistry& sharedRegistry() {
  Ref<AutoObject>& slot = engine().registry;
  if (!dynamic_cast<cRegistry*>(slot.get())) slot = makeRef<cRegistry>();
  return static_cast<cRegistry&>(*slot);
}

}  // namespace vareru
