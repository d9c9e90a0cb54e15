/*
 * Fills the buffer with getrandom, calling again until every byte has arrived, since one call may
 * return fewer than asked.
 */
#include "asp/secure_random.h"

#include <sys/random.h>

#include <cerrno>

#include "core/auto_error.h"

namespace vareru::asp {

void secureRandom(void* out, size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got <= 0) {
      // A call interrupted by a signal is retried; any other failure, or zero bytes, raises.
      if (got < 0 && errno == EINTR) continue;
      throw AutoError(err::OutOfMemory, "The system's random generator failed.", "Active Server Pages");
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
}

}  // namespace vareru::asp
