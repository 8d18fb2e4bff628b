#ifndef PteditBoundsFilter_h
#define PteditBoundsFilter_h

#include <QString>

#include "PteditFilter.h"

class QCheckBox;
class QLineEdit;

namespace Tavi {
  class ControlMeasure;
  class PteditNavTool;

  /**
   * The navigator's filters of a "less than" and a "greater than" bound:
   * their boxes and fields (a field takes text only while its box is
   * ticked), the strict test of a value against the ticked bounds, and the
   * run of the two error filters, which keep the points whose largest error
   * over their unignored measures lies within the bounds, sorted by it.
   */
  class PteditBoundsFilter : public PteditFilter {
      Q_OBJECT

    public:
      /**
       * Lays the panel out: the title (none: row 0 stays empty), the less box
       * over its field, the greater box over its field, the unit beside the
       * fields when given, and a stretching empty row.
       */
      PteditBoundsFilter(PteditNavTool *navTool, QWidget *parent, const QString &title,
                         const QString &lessText, const QString &greaterText,
                         const QString &unit, bool greaterTicked);

    protected:
      //! Whether the value passes the ticked bounds (strictly); true with no box ticked.
      bool within(double lower, double upper, double value) const;
      /**
       * The run of an error filter: checks the fields, walks the list from
       * the end removing the points outside the bounds, and sorts what stays
       * by the error (the Statistics maximum of the getter over the unignored
       * measures) in the order of a QMultiMap.
       */
      void filterByError(double (ControlMeasure::*getter)() const);

      QCheckBox *m_lessBox;
      QCheckBox *m_greaterBox;
      QLineEdit *m_lessEdit;
      QLineEdit *m_greaterEdit;

    private slots:
      void clearEdit();
  };
}

#endif
