#include "core/engine_state.h"

#include "generated/build_info.h"

namespace vareru {

EngineState& engine() {
  thread_local EngineState state = [] {
    EngineState s;
    s.LibraryVersion = VARERU_VERSION_TEXT;
    return s;
  }();
  return state;
}

}  // namespace vareru
