#ifndef ToolPad_h
#define ToolPad_h

#include <QToolBar>

class QActionGroup;

namespace Tavi {
  /**
   * The vertical bar of tool buttons. Its buttons are one exclusive group,
   * so checking one unchecks the last, which deactivates that tool.
   */
  class ToolPad : public QToolBar {
      Q_OBJECT

    public:
      ToolPad(const QString &title, QWidget *parent);

      void addAction(QAction *action);
      QActionGroup *actionGroup() const {
        return m_group;
      }

    private:
      QActionGroup *m_group;
  };
}

#endif
