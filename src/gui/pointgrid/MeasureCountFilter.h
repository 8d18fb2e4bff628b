#ifndef MeasureCountFilter_h
#define MeasureCountFilter_h

#include "AbstractFilter.h"

class QButtonGroup;
class QSpinBox;

namespace Tavi {
  namespace ZeruRir {
    /**
     * Keeps the points with at least ("Minimum") or at most ("Maximum") the
     * typed number of measures, ignored ones counted; an image passes when
     * enough of its points do. The count and the choice are plain members
     * for evaluation off the GUI thread (see AbstractFilter).
     */
    class MeasureCountFilter : public AbstractFilter {
        Q_OBJECT

      public:
        MeasureCountFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        MeasureCountFilter(const MeasureCountFilter &other);
        ~MeasureCountFilter() override;

        bool evaluate(const ControlCubeGraphNode *node) const override;
        bool evaluate(const ControlPoint *point) const override;
        bool evaluate(const ControlMeasure *measure) const override;

        AbstractFilter *clone() const override;

        QString getImageDescription() const override;
        QString getPointDescription() const override;

      private slots:
        void updateMinMax(int minMaxIndex);
        void updateMeasureCount(int count);

      private:
        MeasureCountFilter &operator=(const MeasureCountFilter &) = delete;

        void init();
        void createWidget();
        QString countWords() const;

        QButtonGroup *m_minMaxGroup;
        QSpinBox *m_countSpinBox;
        int m_count;
        bool m_minimum;
    };
  }
}

#endif
