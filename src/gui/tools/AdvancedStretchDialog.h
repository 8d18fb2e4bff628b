#ifndef AdvancedStretchDialog_h
#define AdvancedStretchDialog_h

#include <QDialog>

namespace Tavi {
  class AdvancedStretch;
  class CubeViewport;
  class Histogram;
  class Stretch;

  /**
   * The advanced stretch dialog of the stretch tool: one band editor for a
   * gray viewport, or a red, a green and a blue one side by side for a
   * colour viewport, each shaping its band's stretch against the histogram
   * of the band's visible pixels. The tool builds and refreshes the
   * editors and copies the pairs they make back onto the viewport.
   */
  class AdvancedStretchDialog : public QDialog {
      Q_OBJECT

    public:
      explicit AdvancedStretchDialog(QWidget *parent);
      ~AdvancedStretchDialog() override;

      void enableGrayMode(Stretch &grayStretch, Histogram &grayHist);
      void enableRgbMode(Stretch &redStretch, Histogram &redHist, Stretch &grnStretch,
                         Histogram &grnHist, Stretch &bluStretch, Histogram &bluHist);
      void updateHistogram(const Histogram &grayHist);
      void updateHistograms(const Histogram &redHist, const Histogram &grnHist,
                            const Histogram &bluHist);
      void updateForRGBMode(Stretch &redStretch, Histogram &redHist, Stretch &grnStretch,
                            Histogram &grnHist, Stretch &bluStretch, Histogram &bluHist);
      bool isRgbMode() const;
      //! Removes and deletes every band editor.
      void destroyCurrentStretches();

      Stretch getGrayStretch();
      Stretch getRedStretch();
      Stretch getGrnStretch();
      Stretch getBluStretch();

      //! Whether the editors were built for the stretch tool's active viewport.
      bool isBuilt() const;
      void setBuilt(bool built);

    public slots:
      //! Each band editor takes the viewport's stretch of its band.
      void updateStretch(CubeViewport *viewport);

    signals:
      void stretchChanged();
      void visibilityChanged();

    protected:
      void showEvent(QShowEvent *event) override;
      void hideEvent(QHideEvent *event) override;

    private:
      AdvancedStretch *addBandEditor(Histogram &histogram, Stretch &stretch, const QString &name,
                                     const QColor &color);

      bool m_enabled;
      AdvancedStretch *m_grayStretch;
      AdvancedStretch *m_redStretch;
      AdvancedStretch *m_grnStretch;
      AdvancedStretch *m_bluStretch;
  };
}

#endif
