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

  // Product constants.
  std::string ProductId = "vareru";
  std::string ProductName = "Vareru";
  std::string ProductCode = "VRR";
  std::string ProductVersion;
  std::string MinimumFileVersion;
  std::string ScriptLanguageName = "VBScript";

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
