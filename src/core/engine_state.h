#pragma once
// Engine-wide state: one copy per caller thread. Two project objects on one thread share it,
// as they share the last error text. Subsystems keep their shared objects here (created on
// first use) through typed accessors of their own, so this header depends on nothing above
// the core.
#include <cstdint>
#include <string>

#include "core/auto_object.h"

namespace vareru {

struct EngineState {
  // The text of the last failure of a public operation; empty after success.
  std::string ProjErr;

  // Product constants: the identifier in registry key paths and work folder names, the display
  // name that titles messages and prefixes error texts, the code handed to the project file
  // converter, the settings version, the oldest project file version read as current, and the
  // name of the generated pages' script language.
  std::string ProductId = "Zoroduv";
  std::string ProductName = "Vevuriv Avazu";
  std::string ProductCode = "QVR";
  std::string ProductVersion = "1.0";
  std::string MinimumFileVersion = "1.0";
  std::string ScriptLanguageName = "ASP";

  // The library's own four-part version.
  std::string LibraryVersion;

  // Type of the value most recently read by ReadRegistryValue.
  int32_t LastRegValueType = 0;

  // Shared objects of the support layer, created on first use.
  Ref<AutoObject> registry;  // cRegistry
  Ref<AutoObject> status;    // DIZStatus

  // Template folder that include expansion resolves against (set by the generation run).
  std::string templateFolder;
};

// The calling thread's engine state.
EngineState& engine();

}  // namespace vareru
