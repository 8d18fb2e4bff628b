#ifndef TrackTool_h
#define TrackTool_h

#include <string>

#include <QPoint>

#include "Tool.h"

class QLabel;
class QStatusBar;

namespace Tavi {
  class WarningWidget;

  /**
   * What lies under the pointer in the active viewport, on the status bar:
   * sample, line, latitude and longitude (or ring radius), and the shown
   * value or values. It owns the window's warning widget. Always active;
   * its labels belong to the status bar.
   */
  class TrackTool : public Tool {
      Q_OBJECT

    public:
      explicit TrackTool(QStatusBar *statusBar);
      ~TrackTool() override;

      QStatusBar *getStatusBar() const {
        return m_statusBar;
      }
      WarningWidget *warningWidget() const {
        return m_warningWidget;
      }
      void displayWarning(std::string &message, const std::string &details);
      void resetStatusWarning();

      QLabel *sampleLabel() const {
        return m_sampleLabel;
      }
      QLabel *lineLabel() const {
        return m_lineLabel;
      }
      QLabel *latLabel() const {
        return m_latLabel;
      }
      QLabel *lonLabel() const {
        return m_lonLabel;
      }
      QLabel *grayLabel() const {
        return m_grayLabel;
      }
      QLabel *redLabel() const {
        return m_redLabel;
      }
      QLabel *greenLabel() const {
        return m_greenLabel;
      }
      QLabel *blueLabel() const {
        return m_blueLabel;
      }

    public slots:
      void mouseMove(QPoint p) override;
      void mouseLeave() override;
      void locateCursor();

    protected:
      void addConnections(MdiCubeViewport *viewport) override;
      void removeConnections(MdiCubeViewport *viewport) override;

    private:
      QLabel *makeLabel(const QString &sample, const QString &tip);
      void updateLabels(QPoint p);
      void clearLabels();

      QStatusBar *m_statusBar;
      QLabel *m_sampleLabel;
      QLabel *m_lineLabel;
      QLabel *m_latLabel;
      QLabel *m_lonLabel;
      QLabel *m_grayLabel;
      QLabel *m_redLabel;
      QLabel *m_greenLabel;
      QLabel *m_blueLabel;
      WarningWidget *m_warningWidget;
  };
}

#endif
