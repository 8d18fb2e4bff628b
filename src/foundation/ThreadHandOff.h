#ifndef ThreadHandOff_h
#define ThreadHandOff_h

#if defined(__SANITIZE_THREAD__)
#define TAVI_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVI_THREAD_SANITIZER 1
#endif
#endif

#ifdef TAVI_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace Tavi {
  /*
   * Qt's semaphores and thread pool synchronise inside Qt's own library,
   * which the thread sanitizer cannot see into. These two calls tell it of a
   * hand-over between threads at the point where Qt makes it (after a
   * semaphore is taken, before it is given back; before a task is queued,
   * when it starts), so that it judges Tavi's own accesses and not Qt's
   * invisible ordering. In every other build they are nothing.
   */

  //! This thread hands what it did so far over to whoever next takes the token.
  inline void handOffFrom(const void *token) {
#ifdef TAVI_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#else
    (void) token;
#endif
  }

  //! This thread takes over what was handed over with the token.
  inline void handOffTo(const void *token) {
#ifdef TAVI_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#else
    (void) token;
#endif
  }
}

#endif
