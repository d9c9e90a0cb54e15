#include "schema/schema_status.h"

#include "core/engine_state.h"
#include "support/diz_status.h"

namespace vareru {

std::string titled(std::string_view text) { return engine().ProductName + ": " + std::string(text); }

std::string statusCaption(std::string_view step) {
  return lengthPrefixed(engine().ProductName + " - " + std::string(step));
}

void showWaitStatus(int32_t ownerWindow, std::string_view step) {
  DIZStatus& status = sharedStatus();
  status.ShowStatus2(ownerWindow, statusCaption(step));
  status.DispStatus("Please wait...");
}

StatusWindowGuard::~StatusWindowGuard() {
  try {
    close();
  } catch (...) {
    // A window that cannot be closed must not turn an error being reported into a crash.
  }
}

void StatusWindowGuard::close() {
  if (!open_) return;
  open_ = false;
  sharedStatus().CloseStatus();
}

}  // namespace vareru
