#ifndef PteditWaitCursor_h
#define PteditWaitCursor_h

namespace Tavi {
  /**
   * The application's wait cursor while it lives, so that every way out of
   * a long step of the point editor, an error included, gives the cursor
   * back. GUI thread only.
   */
  class PteditWaitCursor {
    public:
      PteditWaitCursor();
      ~PteditWaitCursor();
      //! Gives the cursor back now rather than at the end of the scope.
      void restore();

    private:
      PteditWaitCursor(const PteditWaitCursor &) = delete;
      PteditWaitCursor &operator=(const PteditWaitCursor &) = delete;

      bool m_set;
  };
}

#endif
