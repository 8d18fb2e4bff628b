#ifndef FilterWidget_h
#define FilterWidget_h

#include <QList>
#include <QString>
#include <QWidget>

#include "AbstractFilter.h"
#include "FilterGroup.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Tavi {
  namespace ZeruRir {
    /**
     * The whole filter of one network editor tree: groups of filter rows,
     * the rows of a group combined by AND and the groups by OR unless the
     * user picks otherwise, so that it expresses formulas such as
     * (A and B) or C. It says whether an image, a point or a measure
     * passes, writes one coloured sentence per kind about the current
     * filter, and is deep-copied for a filter pass.
     *
     * Threads: the copy made on the GUI thread (the snapshot) holds plain
     * copies of every input the filters test and is then only read, by any
     * number of worker threads at once and without a lock, until the pass
     * that made it ends. The live widget is edited on the GUI thread only
     * and never evaluated from a worker.
     */
    class FilterWidget : public QWidget {
        Q_OBJECT

      public:
        explicit FilterWidget(QString type);
        FilterWidget(const FilterWidget &other);
        ~FilterWidget() override;

        //! Replaces nothing unless every group could be made.
        FilterWidget &operator=(FilterWidget other);

        bool evaluate(const ControlCubeGraphNode *node) const;
        bool evaluate(const ControlPoint *point) const;
        bool evaluate(const ControlMeasure *measure) const;

        bool hasFilter(bool (AbstractFilter::*meth)() const = nullptr) const;

      signals:
        void filterChanged();
        void scrollToBottom();

      private slots:
        void addGroup();
        void deleteGroup(FilterGroup *filterGroup);
        void changeGroupCombinationLogic(int button);
        void updateDescription();
        void maybeScroll(FilterGroup *group);

      private:
        template <typename Object>
        bool evaluateObject(const Object *object, bool (AbstractFilter::*meth)() const) const;

        void nullify();
        void init();
        void addGroup(FilterGroup *newGroup);
        void removeGroups();
        void updateDescription(QLabel *label, bool (AbstractFilter::*hasFilterMeth)() const,
                               QString (AbstractFilter::*descriptionMeth)() const,
                               QString title);

        QPushButton *m_addGroupButton;
        QButtonGroup *m_buttonGroup;
        QLabel *m_imageDescription;
        QLabel *m_pointDescription;
        QLabel *m_measureDescription;
        QVBoxLayout *m_mainLayout;
        QWidget *m_logicWidget;
        bool m_groupsAreAndedTogether;
        QList<FilterGroup *> *m_groups;
        QString *m_filterType;
    };
  }
}

#endif
