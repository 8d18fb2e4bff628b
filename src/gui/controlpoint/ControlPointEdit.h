#ifndef ControlPointEdit_h
#define ControlPointEdit_h

#include <memory>
#include <vector>

#include <QPalette>
#include <QString>
#include <QWidget>

class QDial;
class QDoubleSpinBox;
class QLCDNumber;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;

namespace Tavi {
  class AutoReg;
  class Chip;
  class ChipViewport;
  class ControlMeasure;
  class ControlNet;
  class Cube;
  class CubeViewport;
  class IException;
  class Stretch;
  class UniversalGroundMap;

  /**
   * Measures one control point between two images: the reference (left)
   * measure and the measure being edited (right), each on a chip viewport.
   * The user moves the right measure (and the left one when allowed) by
   * clicks, arrow keys or pan buttons, zooms each side, rotates the right
   * chip or matches its geometry to the left one, blinks the two, jumps the
   * right measure to the left one's latitude and longitude, registers it to
   * the left one to a fraction of a pixel under a registration template,
   * and saves the measures into their control point; the owning tool saves
   * the point into its network when measureSaved() comes.
   *
   * Ownership: the network, the cubes and the measures stay with the
   * owner, who hands measures in (left first) and relays its network and
   * cube-viewer stretch changes into newControlNetwork and
   * stretchChipViewport. An owner whose cubes can go before the next
   * measures come calls releaseCubes first: the chip viewports and the
   * ground maps read the cubes on a relayed stretch or a reload. The two 301 x 301 chips, the ground maps and the
   * registration engine are the widget's own. GUI thread only; blinking
   * runs on a timer of the event loop.
   */
  class ControlPointEdit : public QWidget {
      Q_OBJECT

    public:
      ControlPointEdit(ControlNet *cnet, QWidget *parent = nullptr, bool allowLeftMouse = false,
                       bool useGeometry = true);
      ~ControlPointEdit() override;

      //! Whether saving writes the left measure too; relabels the Save button.
      void allowLeftMouse(bool allowLeftMouse);
      //! Registers with the template of that file from now on; false (and the old one kept) when it is unusable.
      bool setTemplateFile(QString);
      QString templateFileName() const {
        return m_templateFileName;
      }

    signals:
      void updateLeftView(double sample, double line);
      void updateRightView(double sample, double line);
      void measureSaved();
      void newControlNetwork(ControlNet *);
      void stretchChipViewport(Stretch *, CubeViewport *);

    public slots:
      void setLeftMeasure(ControlMeasure *leftMeasure, Cube *leftCube, QString pointId);
      void setRightMeasure(ControlMeasure *rightMeasure, Cube *rightCube, QString pointId);
      //! Turns the Save button's text red: the measures differ from what was saved.
      void colorizeSaveButton();
      void refreshChips();
      //! Forgets the cubes (their chips and ground maps) before they go; the next measures bring new ones.
      void releaseCubes();
      //! Writes the last registration's chips in the working folder and shows them in the viewer.
      void saveChips();

    private slots:
      void setNoGeom();
      void setGeom();
      void setRotate();
      void setCircle(bool);
      void setZoomLink(bool);
      void findPoint();
      void registerPoint();
      void saveMeasure();
      void updateLeftPositionLabel(double zoomFactor);
      void updateRightGeom();
      void updateRightPositionLabel(double zoomFactor);
      void blinkStart();
      void blinkStop();
      void changeBlinkTime(double interval);
      void updateBlink();

    private:
      void createPointEditor(QWidget *parent);
      QWidget *createOptionColumn();
      QWidget *createBlinkRow();
      QWidget *createRegistrationRow();
      //! Makes the registration engine of a template file; the caller owns it.
      static AutoReg *createEngine(const QString &templateFile);
      //! The side has neither measure nor cube nor chip: its load failed.
      void forgetSide(bool left);
      //! Whether the side shows its measure on its cube, so that it can be registered and saved.
      bool sideShown(bool left) const {
        return left ? m_leftMeasure && m_leftCube : m_rightMeasure && m_rightCube;
      }
      //! Back to the Register state without moving the view, with that tool tip.
      void resetRegistration(const QString &toolTip);
      void setZoomButtonsForGeom(bool geom);
      //! Geom mode off after a failed match: the box, No geom checked, the right view plain again.
      void geomFailed(const IException &error);
      void updatePositionLabels(ChipViewport *view, UniversalGroundMap *groundMap,
                                QLabel *sampLine, QLabel *latLon, QLabel *zoom,
                                double zoomFactor);
      static QString registrationFailure(AutoReg &engine, int status);

      bool m_allowLeftMouse;
      bool m_useGeometry;
      QString m_templateFileName;
      QLabel *m_leftZoomFactor;
      QLabel *m_rightZoomFactor;
      QLabel *m_leftSampLinePosition;
      QLabel *m_rightSampLinePosition;
      QLabel *m_leftLatLonPosition;
      QLabel *m_rightLatLonPosition;
      QRadioButton *m_nogeom;
      QRadioButton *m_geom;
      QToolButton *m_rightZoomIn;
      QToolButton *m_rightZoomOut;
      QToolButton *m_rightZoom1;
      bool m_timerOn;
      QTimer *m_timer;
      std::vector<ChipViewport *> m_blinkList;
      bool m_blinkIndex;
      QDial *m_dial;
      QLCDNumber *m_dialNumber;
      QDoubleSpinBox *m_blinkTimeBox;
      bool m_circle;
      QScrollBar *m_slider;
      QPushButton *m_registerButton;
      QWidget *m_autoRegExtension;
      QLabel *m_oldPosition;
      QLabel *m_goodFit;
      bool m_autoRegShown;
      bool m_autoRegAttempted;
      QPushButton *m_saveButton;
      QPalette m_saveDefaultPalette;
      ChipViewport *m_leftView;
      ChipViewport *m_rightView;
      Cube *m_leftCube;
      Cube *m_rightCube;
      ControlMeasure *m_leftMeasure;
      ControlMeasure *m_rightMeasure;
      std::unique_ptr<Chip> m_leftChip;
      std::unique_ptr<Chip> m_rightChip;
      std::unique_ptr<UniversalGroundMap> m_leftGroundMap;
      std::unique_ptr<UniversalGroundMap> m_rightGroundMap;
      std::unique_ptr<AutoReg> m_autoRegFact;
      QString m_pointId;
      bool m_geomIt;
      bool m_linkZoom;
  };
}

#endif
