#ifndef HelpTool_h
#define HelpTool_h

#include "Tool.h"

class QAction;

namespace Tavi {
  /**
   * The viewer tool behind the "&Help" menu: Qt's What's This mode, also on
   * the permanent bar, and the running application's documentation, opened
   * in the browser that the preference GuiHelpBrowser names (HelpBrowser):
   * where that browser cannot be started or ends with a failure status (a
   * launcher that found no browser), an information box names the page
   * instead. It has no pad button and no page. Its actions belong to the
   * widget it was made for.
   */
  class HelpTool : public Tool {
      Q_OBJECT

    public:
      explicit HelpTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolBar) override;

    public slots:
      void whatsThis();

    private slots:
      void aboutProgram();

    private:
      QAction *p_whatsThis;
      QAction *p_aboutProgram;
  };
}

#endif
