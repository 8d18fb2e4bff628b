#ifndef FindTool_h
#define FindTool_h

#include <memory>

#include <QPoint>
#include <QWidget>

#include "Tool.h"

class QAction;
class QCheckBox;
class QDialog;
class QDoubleValidator;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace Tavi {
  class Distance;

  //! The dialog's "Image" tab: a sample and a line, typed freely.
  class ImageTab : public QWidget {
    public:
      ImageTab();

      QLineEdit *m_sampleEdit;
      QLineEdit *m_lineEdit;
  };

  //! The dialog's "Ground" tab: a universal latitude and longitude in degrees.
  class GroundTab : public QWidget {
    public:
      GroundTab();

      QLineEdit *m_latitudeEdit;
      QLineEdit *m_longitudeEdit;
  };

  /**
   * The viewer tool that goes to a point: a click in the active viewport,
   * or a sample/line or latitude/longitude typed into its "Find
   * Latitude/Longitude Coordinate" dialog, centres the active viewport and
   * the viewports linked with it on the point, optionally at scales that
   * give every one the same ground distance per screen pixel, and marks it
   * with a red dot in all of them. The point is either an image point or a
   * ground point, never both: a georeferenced viewport's click always gives
   * a ground point, so that viewports of other geometry find the same place.
   *
   * The dialog, its tabs and the actions belong to the tool's parent widget,
   * the page to the page stack; the tool owns only the ground tab's two
   * validators. GUI thread only.
   */
  class FindTool : public Tool {
      Q_OBJECT

    public:
      explicit FindTool(QWidget *parent);
      ~FindTool() override;

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

    signals:
      void recordPoint(QPoint point);

    public slots:
      void updateTool() override;

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void handleOkClicked();
      void handleLinkClicked();
      void handleRecordClicked();
      void togglePointVisible();

    private:
      void createDialog(QWidget *parent);
      void centerLinkedViewports();
      void refresh();
      void clearPoint();
      //! Whether the viewport shares in what the active one does: itself, or both linked.
      bool followsActive(MdiCubeViewport *viewport) const;
      //! The point's sample and line in the viewport; false when it has none there.
      bool pointInViewport(MdiCubeViewport *viewport, double &sample, double &line) const;
      Distance distancePerPixel(MdiCubeViewport *viewport, double universalLat,
                                double universalLon) const;

      QDialog *m_dialog;
      QAction *m_findPoint;
      QToolButton *m_findPointButton;
      QToolButton *m_linkViewportsButton;
      QToolButton *m_togglePointVisibleButton;
      QCheckBox *m_syncScale;
      QLineEdit *m_statusEdit;
      QTabWidget *m_tabWidget;
      GroundTab *m_groundTab;
      ImageTab *m_imageTab;
      double m_line;
      double m_samp;
      double m_lat;
      double m_lon;
      bool m_pointVisible;
      std::unique_ptr<QDoubleValidator> m_latValidator;
      std::unique_ptr<QDoubleValidator> m_lonValidator;
  };
}

#endif
