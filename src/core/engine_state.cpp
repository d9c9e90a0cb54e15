/*
 * Creates each thread's engine state lazily, fills in the library version and the registry key
 * paths, and trims trailing separators from the template folder before storing it.
 */
#include "core/engine_state.h"

#include "generated/build_info.h"

namespace vareru {

EngineState& engine() {
  // Runs once per thread on the first call. The key paths are built from the default ProductId and
  // ProductVersion, so changing either later leaves them stale until buildRegistryKeyPaths runs
  // again.
  thread_local EngineState state = [] {
    EngineState s;
    s.LibraryVersion = VARERU_VERSION_TEXT;
    buildRegistryKeyPaths(s);
    return s;
  }();
  return state;
}

void buildRegistryKeyPaths(EngineState& s) {
  const std::string base = "Software\\" + s.ProductId + "\\" + s.ProductVersion;
  RegistryKeyPaths& k = s.regKeys;
  k.general = base + "\\Settings\\General";
  k.project = base + "\\Settings\\Project";
  k.database = base + "\\Settings\\Database";
  k.table = base + "\\Settings\\Table";
  k.chart = base + "\\Settings\\Chart";
  k.field = base + "\\Settings\\Field";
  k.advancedFilters = base + "\\AdvancedFilters";
  k.extensions = base + "\\Extensions";
}

void setTemplateFolder(std::string_view folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  engine().templateFolder = std::string(folder);
}

}  // namespace vareru
