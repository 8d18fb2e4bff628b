#ifndef AbstractFilter_h
#define AbstractFilter_h

#include <QFlags>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;

namespace Tavi {
  class ControlCubeGraphNode;
  class ControlMeasure;
  class ControlPoint;

  namespace ZeruRir {
    /**
     * The base of every filter of the network editor: a small widget in one
     * row of a filter group that decides whether an image, a point or a
     * measure passes, says to which of the three kinds it applies, describes
     * itself for the filter widget's sentences, and clones itself for a
     * filter snapshot.
     *
     * It supplies the "Inclusive"/"Exclusive" choice, the effectiveness
     * check boxes (shown only for two or more kinds), the "Min Count" spin
     * box (shown only while the first kind is checked), the count test that
     * turns a measure test into a point or image test and a point test into
     * an image test, and the test of a point's or measure's flag.
     *
     * Threads: every input the tests read (inclusive choice, effectiveness,
     * minimum, and the subclasses' values) is kept in plain members that the
     * widgets' slots update on the GUI thread and the copy constructor
     * copies, so the evaluation reads no widget. Snapshots made on the GUI
     * thread are evaluated by any number of worker threads at once, read
     * only; the live filter is never evaluated off the GUI thread.
     */
    class AbstractFilter : public QWidget {
        Q_OBJECT

      public:
        enum FilterEffectiveness {
          Images = 1,
          Points = 2,
          Measures = 4
        };
        Q_DECLARE_FLAGS(FilterEffectivenessFlag, FilterEffectiveness)

        AbstractFilter(FilterEffectivenessFlag effectiveness, int minimumForSuccess = -1);
        AbstractFilter(const AbstractFilter &other);
        ~AbstractFilter() override;

        virtual bool canFilterImages() const;
        virtual bool canFilterPoints() const;
        virtual bool canFilterMeasures() const;

        virtual bool evaluate(const ControlCubeGraphNode *node) const = 0;
        virtual bool evaluate(const ControlPoint *point) const = 0;
        virtual bool evaluate(const ControlMeasure *measure) const = 0;

        //! A copy of the same class; the caller owns it.
        virtual AbstractFilter *clone() const = 0;

        virtual QString getImageDescription() const;
        virtual QString getPointDescription() const;
        virtual QString getMeasureDescription() const;

        //! Whether the flag the getter reads equals the inclusive choice.
        virtual bool evaluate(const ControlPoint *point,
                              bool (ControlPoint::*meth)() const) const;
        virtual bool evaluate(const ControlMeasure *measure,
                              bool (ControlMeasure::*meth)() const) const;

        bool inclusive() const;
        QBoxLayout *getMainLayout() const;
        QBoxLayout *getInclusiveExclusiveLayout() const;
        FilterEffectivenessFlag getEffectivenessFlags() const;
        int getMinForSuccess() const;

      signals:
        void filterChanged();

      protected:
        bool evaluateImageFromPointFilter(const ControlCubeGraphNode *node) const;
        bool evaluateImageFromMeasureFilter(const ControlCubeGraphNode *node) const;
        bool evaluatePointFromMeasureFilter(const ControlPoint *point) const;
        //! At least the minimum of the measures, or of their points, pass.
        bool evaluateFromCount(QList<ControlMeasure *> measures, bool usePoints) const;
        //! The base words of image descriptions, then the singular text for a minimum of 1.
        QString countedDescription(const QString &singular, const QString &plural) const;

        QCheckBox *createEffectivenessCheckBox(QString text);
        //! A row below the filter's controls holding the value editor and a stretch.
        void addEditorRow(QWidget *editor);
        //! For filters that compare instead: they stay inclusive.
        void hideInclusiveExclusive();
        //! The flag's words, with "not " before them when exclusive.
        QString flagWords(const QString &flag) const;

      private slots:
        void updateEffectiveness();
        void updateMinForSuccess(int newMin);
        void updateInclusive(int id);

      private:
        AbstractFilter &operator=(const AbstractFilter &) = delete;

        void nullify();
        void createWidget();

        QVBoxLayout *m_mainLayout;
        QHBoxLayout *m_inclusiveExclusiveLayout;
        QButtonGroup *m_inclusiveExclusiveGroup;
        QButtonGroup *m_effectivenessGroup;
        QWidget *m_minWidget;
        int m_minForSuccess;
        FilterEffectivenessFlag *m_effectivenessFlags;
        QFont *m_smallFont;
        bool m_inclusive;
    };
  }
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Tavi::ZeruRir::AbstractFilter::FilterEffectivenessFlag)

#endif
