#pragma once
// The per-user defaults kept in the registry store: the first-run copy of the machine-wide
// branch, and the copy of one key with its values and subkeys.
#include <string>

namespace vareru {

// Copies the machine-wide defaults into the user's branch (advanced filters, general,
// project, database, table, chart and field settings, extensions).
void CopyMachineDefaults();
void CopyRegistryKey(const std::string& keyPath);

}  // namespace vareru
