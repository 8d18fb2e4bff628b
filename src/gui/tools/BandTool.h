#ifndef BandTool_h
#define BandTool_h

#include <QPointer>
#include <QStringList>

#include "Pvl.h"
#include "Tool.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace Tavi {
  class Cube;
  class MdiCubeViewport;

  /**
   * The viewer tool that switches the current viewport between one gray
   * band and three colour bands, picks the band numbers, copies the choice
   * to the linked or to all viewports, and labels the shown bands with the
   * values of a BandBin keyword of the cube's label. The keyword chosen is
   * remembered in each viewport (its band-bin count and index).
   *
   * The page's widgets belong to their Qt parents; the tool keeps a copy of
   * the label it loaded. The page is brought in line with the viewport only
   * by updateTool(), which also remakes its connections.
   */
  class BandTool : public Tool {
      Q_OBJECT

    public:
      explicit BandTool(QWidget *parent);
      ~BandTool() override;

      QString menuName() const override;

    public slots:
      void updateTool() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void changeView();
      void setList();
      void setBandBin(Cube *cube);
      void setDisplay();
      void copyLinkedViewports();
      void copyAllViewports();

    private:
      void copyTo(bool linkedOnly);
      bool showsChoice(MdiCubeViewport *viewport) const;

      QRadioButton *p_rgbButton;
      QRadioButton *p_grayButton;
      QSpinBox *p_graySpin;
      QSpinBox *p_redSpin;
      QSpinBox *p_greenSpin;
      QSpinBox *p_blueSpin;
      QLabel *p_grayValue;
      QLabel *p_redValue;
      QLabel *p_greenValue;
      QLabel *p_blueValue;
      QComboBox *p_keywordCombo;
      QStackedWidget *p_spinStack;
      QStackedWidget *p_valueStack;
      QPointer<MdiCubeViewport> p_loadedViewport;
      int p_bandCount;
      Pvl p_cubeLabel;
      QStringList p_valueList;
  };
}

#endif
