#ifndef PanTool_h
#define PanTool_h

#include <QPoint>

#include "Tool.h"

class QAction;
class QComboBox;
class QLineEdit;

namespace Tavi {
  /**
   * The viewer tool that moves the active viewport's view: steps of a
   * chosen fraction of the viewport by buttons and Ctrl+arrows, a plain left
   * drag that the image follows, and a plain right click that centres the
   * clicked pixel. Every move is repeated on the other linked viewports.
   * The rate is kept between runs in "$HOME/.Tavi/cubescope/Pan Tool.config",
   * written only on Return in the rate field.
   *
   * Its actions belong to its parent widget, its page to the page stack.
   * GUI thread only.
   */
  class PanTool : public Tool {
      Q_OBJECT

    public:
      explicit PanTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;

    public slots:
      void panRight();
      void panLeft();
      void panUp();
      void panDown();
      void setCustom();
      void updateLineEdit();
      void writeSettings();
      void readSettings();

    protected slots:
      void mouseMove(QPoint p) override;
      void mouseButtonPress(QPoint p, Qt::MouseButton s) override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private:
      void pan(int x, int y);
      //! The step in screen pixels; false (after the "Invalid Value" box) without a rate.
      bool panRate(bool horizontal, int &step);
      static QString settingsFile();

      QAction *m_panRight;
      QAction *m_panLeft;
      QAction *m_panUp;
      QAction *m_panDown;
      QComboBox *m_panRateBox;
      QLineEdit *m_lineEdit;
      bool m_dragging;
      QPoint m_lastPoint;
  };
}

#endif
