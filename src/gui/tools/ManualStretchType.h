#ifndef ManualStretchType_h
#define ManualStretchType_h

#include "StretchType.h"

class QLabel;

namespace Tavi {
  /**
   * The "Manual" stretch editor: pairs typed into the table, one row each,
   * with "Add Row" and "Delete Row". The table is the source of the pairs:
   * every cell change reads them again, and a pair that does not ascend
   * ends the reading and shows the error in red below the table.
   */
  class ManualStretchType : public StretchType {
      Q_OBJECT

    public:
      ManualStretchType(const Histogram &histogram, const Stretch &stretch,
                        const QString &name, const QColor &color);
      ~ManualStretchType() override;

      void setStretch(Stretch stretch) override;

    private slots:
      void addButtonPressed(bool);
      void deleteButtonPressed(bool);
      void readTable();

    private:
      Stretch convertTableToStretch();

      QLabel *m_errorsLabel;
  };
}

#endif
