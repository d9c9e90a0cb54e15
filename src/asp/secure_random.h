#pragma once
// Random bytes from the operating system's generator, for what must not be guessed: session
// tokens and the GUIDs pages use as tokens.
#include <cstddef>

namespace vareru::asp {

void secureRandom(void* out, size_t n);

}  // namespace vareru::asp
