// Registry store files come from users' disks and from Windows exports: any bytes must give a
// parsed tree or a RegistryError, and a parsed tree must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/registry_file.h"

using namespace vareru::registry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<RegKey> tree;
  try {
    tree = parseStore(text, "HKEY_CURRENT_USER", "fuzz.reg");
  } catch (const RegistryError&) {
    return 0;
  }
  const std::string written = formatStore(*tree);
  std::unique_ptr<RegKey> again = parseStore(written, "HKEY_CURRENT_USER", "fuzz.reg");
  if (formatStore(*again) != written) __builtin_trap();
  return 0;
}
