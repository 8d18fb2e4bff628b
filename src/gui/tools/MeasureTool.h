#ifndef MeasureTool_h
#define MeasureTool_h

#include <QList>
#include <QPoint>
#include <QString>

#include "Tool.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Tavi {
  class RubberBandComboBox;
  class RubberBandTool;
  class TableMainWindow;

  /**
   * The viewer's measuring tool: it measures the figure drawn with the shared
   * rubber band on the active viewport, a line or segmented line in km, m and
   * cube pixels (great-circle lengths on a sphere of the local radius), an
   * angle in degrees and radians, or an area in km^2, m^2 and pix^2 (pixel
   * area times the squared ground resolution at the figure's centroid). The
   * value shows on the tool's page in the chosen unit; every measurement also
   * goes into a row of the "Measurements" table window, with one further row
   * per viewport linked with the active one, measured with the same screen
   * figure at that viewport's own scale and position.
   *
   * Ownership: the table window, the menu action and the page's widgets belong
   * to their Qt parents; the tool holds only its measured values and lists.
   * The rubber band's geometries are released after each measurement.
   * GUI thread only.
   */
  class MeasureTool : public Tool {
      Q_OBJECT

    public:
      explicit MeasureTool(QWidget *parent);

      using Tool::addTo;
      QString menuName() const override;
      void addTo(QMenu *menu) override;
      void updateTool() override;

      //! The "Measurements" window, for its owner and for tests.
      TableMainWindow *tableWindow() const {
        return m_tableWin;
      }

    protected slots:
      void rubberBandComplete() override;
      void updateMeasure() override;
      void mouseLeave() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void removeConnections(MdiCubeViewport *viewport) override;
      void enableRubberBandTool() override;

    private slots:
      void updateUnitsCombo();
      void updateDistEdit();

    private:
      //! One recorded segment of a segmented line.
      enum SegmentList {
        SegmentKm,
        SegmentPixels,
        SegmentStartSample,
        SegmentEndSample,
        SegmentStartLine,
        SegmentEndLine,
        SegmentStartLat,
        SegmentEndLat,
        SegmentStartLon,
        SegmentEndLon,
        SegmentListCount
      };

      RubberBandTool *band() const;
      void setDistances(MdiCubeViewport *viewport, QPoint start, QPoint end);
      void updateDist(MdiCubeViewport *viewport, int row);
      void updateRow(int row);
      void updateRows(int row);
      void addRow();
      void initData();
      void setCell(int row, int column, const QString &text);

      QAction *m_action;
      QLineEdit *m_distLineEdit;
      QComboBox *m_unitsComboBox;
      int m_unitsIndex;
      double m_startSamp;
      double m_endSamp;
      double m_startLine;
      double m_endLine;
      double m_startLat;
      double m_endLat;
      double m_startLon;
      double m_endLon;
      double m_kmDist;
      double m_mDist;
      double m_pixDist;
      double m_radAngle;
      double m_degAngle;
      double m_kmArea;
      double m_mArea;
      double m_pixArea;
      QList<double> m_segments[SegmentListCount];
      int m_numLinked;
      QString m_path;
      QString m_fname;
      TableMainWindow *m_tableWin;
      RubberBandComboBox *m_rubberBand;
      QCheckBox *m_showAllSegments;
  };
}

#endif
