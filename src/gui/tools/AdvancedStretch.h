#ifndef AdvancedStretch_h
#define AdvancedStretch_h

#include <QColor>
#include <QString>
#include <QWidget>

class QStackedWidget;

namespace Tavi {
  class Histogram;
  class Stretch;

  /**
   * The advanced stretch of one shown band: a "Stretch Type" chooser over
   * the four editors ("Linear", "Sawtooth", "Binary", "Manual"), all made
   * from the band's histogram and stretch, of which the chosen one shows
   * and gives the band's stretch. Each editor keeps its own pairs, so
   * choosing another kind brings back that kind's pairs at once.
   */
  class AdvancedStretch : public QWidget {
      Q_OBJECT

    public:
      AdvancedStretch(Histogram &histogram, const Stretch &stretch, const QString &name,
                      const QColor &color);
      ~AdvancedStretch() override;

      //! Reaches the editor shown only.
      void setStretch(Stretch stretch);
      //! Reaches all four editors.
      void setHistogram(const Histogram &histogram);
      Stretch getStretch();

    signals:
      void stretchChanged();

    private:
      QStackedWidget *m_stretchTypeStack;
  };
}

#endif
