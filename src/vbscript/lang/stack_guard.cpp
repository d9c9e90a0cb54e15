/*
 * Works out, once per thread, the lowest address recursion may reach: the bottom of the thread's
 * stack as pthread reports it, raised by kStackReserve.
 */
#include "vbscript/lang/stack_guard.h"

#include <pthread.h>

namespace vareru::vbs {

const char* stackLimitOfThread() {
  thread_local const char* limit = [] {
    pthread_attr_t attr;
    const char* result = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      // A stack of at most twice the reserve gets no limit (null), so stackExhausted never fires
      // on it.
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 2 * kStackReserve)
        result = static_cast<const char*>(addr) + kStackReserve;
      pthread_attr_destroy(&attr);
    }
    return result;
  }();
  return limit;
}

}  // namespace vareru::vbs
