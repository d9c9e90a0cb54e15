#pragma once
// The keep-or-update question of the synchronisation: asked once for the whole database when a
// project is loaded, and once per table whose primary key changed. The answer is kept in the
// engine-wide keep flag (KeepOldDefinition), which a closed window leaves as it was.
#include <string>

namespace vareru {

// Shows `message` (kept as SyncMessage) and returns the keep flag after the answer.
bool askKeepOrUpdate(const std::string& message);

}  // namespace vareru
