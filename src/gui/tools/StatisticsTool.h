#ifndef StatisticsTool_h
#define StatisticsTool_h

#include <QSize>

#include "Tool.h"

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace Tavi {
  class VisualDisplay;

  /**
   * The cube viewer's box statistics: a left click on the active viewport
   * reads a box of pixels (3 x 3 by default, up to 100 x 100) around the
   * clicked pixel from the viewport's gray band and shows, in the non-modal
   * "Statistics" dialog, its minimum, maximum, average and standard
   * deviation and a zoomed picture of the box. The dialog and its widgets
   * belong to the tool's parent widget. The dialog is never smaller than
   * its layout needs, so a long value widens it rather than being cut.
   */
  class StatisticsTool : public Tool {
      Q_OBJECT

    public:
      explicit StatisticsTool(QWidget *parent);

      void getStatistics(QPoint p);

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;
      void hideDisplay(bool hide);
      void resizeScrollbars();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      bool eventFilter(QObject *watched, QEvent *event) override;

    private slots:
      void changeBoxSamples();
      void changeBoxLines();

    private:
      void fitDialog(const QSize &size, bool resize);

      QDialog *p_dialog;
      QScrollArea *p_scrollArea;
      QGroupBox *p_visualBox;
      VisualDisplay *p_visualDisplay;
      QLabel *p_boxLabel;
      QLabel *p_minLabel;
      QLabel *p_maxLabel;
      QLabel *p_avgLabel;
      QLabel *p_stdevLabel;
      QLabel *p_sampLabel;
      QLabel *p_lineLabel;
      QLabel *p_dnLabel;
      QLineEdit *p_sampsEdit;
      QLineEdit *p_linesEdit;
      //! The size the display's state asks for; the dialog is at least that large.
      QSize p_presetSize;
      int p_boxSamps;
      int p_boxLines;
      int p_ulSamp;
      int p_ulLine;
  };
}

#endif
