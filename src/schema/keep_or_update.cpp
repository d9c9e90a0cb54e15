/*
 * Stores the message as SyncMessage and shows the dialog. Keep and Update then set the engine-wide
 * keep flag, which is returned.
 */
#include "schema/keep_or_update.h"

#include "core/engine_state.h"
#include "support/dialogs.h"

namespace vareru {

bool askKeepOrUpdate(const std::string& message) {
  EngineState& e = engine();
  e.SyncMessage = message;
  switch (currentDialogs()->keepOrUpdate(message, e.ProductName)) {
    case Dialogs::KeepOrUpdate::Keep: e.KeepOldDefinition = true; break;
    case Dialogs::KeepOrUpdate::Update: e.KeepOldDefinition = false; break;
    case Dialogs::KeepOrUpdate::Closed: break;
  }
  return e.KeepOldDefinition;
}

}  // namespace vareru
