// The two registry helpers through which every registry-backed setting is read and written.
#include "core/engine_state.h"
#include "support/c_registry.h"
#include "support/common_utils.h"

namespace vareru {

namespace {

// "HKLM", compared exactly, is the machine branch; every other text, "hklm" included, is the
// current user's.
cRegistry& accessorFor(std::string_view root, std::string_view keyPath, std::string_view valueName) {
  cRegistry& reg = sharedRegistry();
  reg.setClassKey(root == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
  reg.setSectionKey(std::string(keyPath));
  reg.setValueKey(std::string(valueName));
  return reg;
}

}  // namespace

Variant ReadRegistryValue(std::string_view root, std::string_view keyPath, std::string_view valueName) {
  cRegistry& reg = accessorFor(root, keyPath, valueName);
  Variant v = reg.Value();
  engine().LastRegValueType = reg.ValueType();
  return v;
}

void WriteRegistryValue(std::string_view root, std::string_view keyPath, std::string_view valueName,
                        int32_t valueType, const Variant& value) {
  cRegistry& reg = accessorFor(root, keyPath, valueName);
  reg.setValueType(valueType);
  reg.setValue(value);
}

}  // namespace vareru
