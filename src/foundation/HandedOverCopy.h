#ifndef HandedOverCopy_h
#define HandedOverCopy_h

#include "ThreadHandOff.h"

namespace Tavi {
  /**
   * The last member of a functor that QtConcurrent copies into its engine on
   * the calling thread and calls on the pool's threads, which Qt's pool
   * starts out of the thread sanitizer's sight. Members are made in the
   * order they are declared, so once this one is made the copy is whole and
   * hands itself over, its own address being the token; the functor calls
   * takeOver() before it reads any other member. Each copy is a token of its
   * own, so the runs of different copies stay unordered. In every build but
   * the thread sanitizer's it is nothing.
   */
  class HandedOverCopy {
    public:
      HandedOverCopy() {
        handOffFrom(this);
      }

      HandedOverCopy(const HandedOverCopy &) {
        handOffFrom(this);
      }

      HandedOverCopy &operator=(const HandedOverCopy &) {
        handOffFrom(this);
        return *this;
      }

      //! On the thread that runs the functor, before it reads its members.
      void takeOver() const {
        handOffTo(this);
      }
  };
}

#endif
