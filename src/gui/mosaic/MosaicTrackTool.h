#ifndef MosaicTrackTool_h
#define MosaicTrackTool_h

#include "MosaicTool.h"

class QLabel;
class QStatusBar;

namespace Tavi {
  /**
   * Shows the latitude, longitude and projection x and y under the pointer
   * in the status bar, in the projection's own conventions, whichever tool
   * is active. It has no pad button. Its labels live in the status bar;
   * each pointer is nulled when its label goes first.
   */
  class MosaicTrackTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicTrackTool(MosaicSceneWidget *scene, QStatusBar *statusBar);
      ~MosaicTrackTool() override;

    public slots:
      void mouseMove(QPointF) override;
      void mouseLeave() override;

    protected:
      QAction *getPrimaryAction() override;

    private slots:
      void labelDestroyed(QObject *);

    private:
      QLabel *addLabel(const QString &text, const QString &toolTip);
      void clearLabels();
      void showLabel(QLabel *label, const QString &text);

      QStatusBar *m_statusBar;
      QLabel *m_latLabel;
      QLabel *m_lonLabel;
      QLabel *m_xLabel;
      QLabel *m_yLabel;
  };
}

#endif
