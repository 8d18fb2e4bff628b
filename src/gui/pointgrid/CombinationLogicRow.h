#ifndef CombinationLogicRow_h
#define CombinationLogicRow_h

class QButtonGroup;
class QString;
class QWidget;

namespace Tavi {
  namespace ZeruRir {
    /**
     * The centred row a filter group and the filter widget both show to
     * choose how their parts combine: a label, then an "and" and an "or"
     * radio button, put in the given group with the ids 0 and 1.
     */
    class CombinationLogicRow {
      public:
        /**
         * The row's widget, parentless until the caller lays it out. The
         * caller connects the group before it clicks the starting choice.
         */
        static QWidget *create(const QString &labelText, int labelPointSize,
                               const QString &andText, const QString &orText,
                               QButtonGroup *group);
    };
  }
}

#endif
