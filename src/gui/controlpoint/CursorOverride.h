#ifndef CursorOverride_h
#define CursorOverride_h

#include <Qt>

namespace Tavi {
  /**
   * The application's cursor overridden (wait or busy) while it lives, so
   * that every way out of a slow step, an error included, gives the cursor
   * back. GUI thread only.
   */
  class CursorOverride {
    public:
      explicit CursorOverride(Qt::CursorShape shape);
      ~CursorOverride();
      //! Gives the cursor back now rather than at the end of the scope.
      void restore();

    private:
      CursorOverride(const CursorOverride &) = delete;
      CursorOverride &operator=(const CursorOverride &) = delete;

      bool m_active;
  };
}

#endif
