#ifndef StretchTool_h
#define StretchTool_h

#include <array>
#include <memory>
#include <string>

#include <QPointer>
#include <QRect>

#include "Stretch.h"
#include "Tool.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Tavi {
  class AdvancedStretchDialog;
  class Cube;
  class CubeViewport;
  class Histogram;
  class Statistics;
  class ViewportBuffer;

  /**
   * The viewer tool that maps the shown bands' DNs to screen brightness.
   * It answers every viewport's request for a new band's stretch (from the
   * buffer when it holds the whole cube, else from the whole cube band),
   * stretches from the visible pixels or a drawn rectangle, takes typed
   * minimum and maximum values, copies stretches to other bands and
   * viewports, resets to and flashes the global stretch, and drives the
   * advanced stretch dialog.
   *
   * Every change starts from a copy of the band's current stretch and
   * replaces only its pairs, so the targets for special pixels and for
   * values beyond the pairs stay the viewport's. The tool keeps no stretch
   * per viewport: the viewports keep theirs. It owns the saved stretches
   * (while "Show Global" is held) and the chip stretch; the dialog and the
   * widgets belong to their Qt parents. GUI thread only; the global
   * recipe reads the cube band synchronously.
   */
  class StretchTool : public Tool {
      Q_OBJECT

    public:
      enum StretchBand { Gray = 0, Red = 1, Green = 2, Blue = 3, All = 4 };

      explicit StretchTool(QWidget *parent);
      ~StretchTool() override;

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;

      //! A copy of the band's current stretch with the pairs of the whole cube band.
      static Stretch stretchBand(CubeViewport *viewport, StretchBand band);
      //! Only the pairs of the buffered pixels inside rect (viewport pixels).
      static Stretch stretchBuffer(ViewportBuffer *buffer, QRect rect);
      static Statistics statsFromCube(Cube *cube, int band);
      static Histogram histFromCube(Cube *cube, int band, double min, double max);
      static Statistics statsFromBuffer(ViewportBuffer *buffer, QRect rect);
      static Histogram histFromBuffer(ViewportBuffer *buffer, QRect rect, double min, double max);
      static Histogram histFromBuffer(ViewportBuffer *buffer);

    signals:
      void stretchChipViewport(Stretch *stretch, CubeViewport *viewport);
      void warningSignal(std::string &message, const std::string &details);

    public slots:
      void updateTool() override;
      void stretchGlobal();
      void stretchGlobal(CubeViewport *viewport);
      void stretchGlobalAllBands();
      void stretchGlobalAllViewports();
      void stretchRegional();
      void stretchRegional(CubeViewport *viewport);

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton button) override;
      void enableRubberBandTool() override;
      void screenPixelsChanged() override;
      void updateHistograms();
      void rubberBandComplete() override;
      void stretchRequested(MdiCubeViewport *viewport, int band) override;
      //! Builds the advanced dialog's editors for the viewport (it hides the base's slot here).
      void setCubeViewport(CubeViewport *viewport);

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void stretchChanged();
      void advancedStretchChanged();
      void changeStretch();
      void showAdvancedDialog();
      void setStretchAcrossBands();
      void setStretchAllViewports();
      void stretchBandChanged(int index);

    private:
      void stretchRect(CubeViewport *viewport, QRect rect);
      void updateAdvStretchDialogforAll();
      static QRect visibleArea(CubeViewport *viewport);
      static bool loading(ViewportBuffer *buffer);

      QPointer<AdvancedStretchDialog> m_advancedStretch;
      QToolButton *m_copyButton;
      QToolButton *m_resetButton;
      QToolButton *m_regionalButton;
      QPushButton *m_flashButton;
      QAction *m_stretchGlobal;
      QAction *m_stretchRegional;
      QAction *m_copyBands;
      QComboBox *m_stretchBandComboBox;
      QLineEdit *m_stretchMinEdit;
      QLineEdit *m_stretchMaxEdit;
      StretchBand m_stretchBand;
      //! Gray, red, green, blue: the stretches to return to when "Show Global" is let go.
      std::unique_ptr<std::array<Stretch, 4>> m_preGlobalStretches;
      std::unique_ptr<Stretch> m_chipStretch;
  };
}

#endif
