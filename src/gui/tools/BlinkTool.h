#ifndef BlinkTool_h
#define BlinkTool_h

#include <QPoint>

#include "Tool.h"

class QAction;
class QDialog;
class QDoubleSpinBox;
class QEvent;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTimer;

namespace Tavi {
  /**
   * The viewer's blink comparator: a window of its own that shows the
   * picture of one viewport at a time, stepping through the linked
   * viewports by hand or on a timer, so that differences between
   * co-registered images show as flicker. The window's list holds every
   * viewport of the workspace with its link state; activating a row links
   * or unlinks its viewport. Delay, size, position, geometry and splitter
   * are kept in the "BlinkTool" settings file of the application.
   *
   * Automatic blinking is a chain of single-shot steps, each armed by the
   * step before it with the delay the box shows at that moment. One timer
   * carries the chain, so a Stop followed by a Start within one delay
   * re-arms it instead of starting a second chain beside the first.
   *
   * The action, the window and its widgets belong to the parent widget.
   * GUI thread only.
   */
  class BlinkTool : public Tool {
      Q_OBJECT

    public:
      explicit BlinkTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolBar) override;
      void updateTool() override;
      bool eventFilter(QObject *watched, QEvent *event) override;

      void readSettings();
      void writeSettings();

      //! Where a picture of pixmapSize is read from (source) and drawn to (target) to sit centred in areaSize.
      static void centre(QSize pixmapSize, QSize areaSize, QPoint &source, QPoint &target);

      QAction *blinkAct() const {
        return blinkAction;
      }
      QDialog *window() const {
        return blinkWindow;
      }
      bool blinking() const {
        return timerOn;
      }

    private slots:
      void toggleLink(QListWidgetItem *item);
      void reverse();
      void stop();
      void start();
      void advance();
      void timeout();
      void updateWindow();

    private:
      //! Makes the first linked row current, looking from row from in steps of step, wrapping.
      void step(int from, int step);

      QAction *blinkAction;
      QWidget *blinkWidget;
      QListWidget *listWidget;
      QDoubleSpinBox *timeBox;
      bool timerOn;
      QDialog *blinkWindow;
      QSplitter *splitter;
      QTimer *timer;
  };
}

#endif
