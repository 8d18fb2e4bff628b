#ifndef ToolWindowSettings_h
#define ToolWindowSettings_h

class QString;
class QWidget;

namespace Tavi {
  /**
   * Where an editor's tool window stood and how large it was, kept in the
   * editor's own settings file (a path that may hold variables such as
   * $HOME) so that the window opens again as the user left it.
   */
  class ToolWindowSettings {
    public:
      //! Moves and sizes the window as last stored (300,100 and 900x500 the first time).
      static void restore(QWidget *window, const QString &settingsFile);
      //! Stores the window's place and size; a missing or hidden window stores nothing.
      static void store(const QWidget *window, const QString &settingsFile);
  };
}

#endif
