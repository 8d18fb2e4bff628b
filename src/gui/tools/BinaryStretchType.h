#ifndef BinaryStretchType_h
#define BinaryStretchType_h

#include "StartEndStretchType.h"

namespace Tavi {
  /**
   * The "Binary" stretch editor: DNs from a start to an end map to white
   * (255) and all others to black (0), with ramps one bin wide at the two
   * edges; an edge within a bin of the data's end is dropped and white runs
   * to that end.
   */
  class BinaryStretchType : public StartEndStretchType {
      Q_OBJECT

    public:
      BinaryStretchType(const Histogram &histogram, const Stretch &stretch,
                        const QString &name, const QColor &color);
      ~BinaryStretchType() override;

      void setStretch(Stretch stretch) override;

      //! The stretch of the start and end fields.
      Stretch calculateNewStretch();

    protected:
      Stretch startCandidate() override;
      Stretch endCandidate() override;
  };
}

#endif
