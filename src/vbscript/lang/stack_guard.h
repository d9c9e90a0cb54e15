#pragma once
// How much stack the calling thread has left. The parser and the interpreter recurse over the
// syntax tree; before the thread's stack runs out they stop with an error instead of crashing,
// whatever the thread's stack size (script threads of a server may have small stacks).
#include <cstddef>

namespace vareru::vbs {

// Stack kept free below the deepest recursion, for the runtime and the host's own calls.
constexpr size_t kStackReserve = 512 * 1024;

// The lowest address the calling thread's recursion may reach (its stack end plus the
// reserve); null when the stack's extent is unknown.
const char* stackLimitOfThread();

// True when the caller's frame lies below `limit`.
inline bool stackExhausted(const char* limit) {
  return limit && static_cast<const char*>(__builtin_frame_address(0)) < limit;
}

}  // namespace vareru::vbs
