#ifndef LinearStretchType_h
#define LinearStretchType_h

#include "StartEndStretchType.h"

namespace Tavi {
  /**
   * The "Linear" stretch editor: one ramp from a minimum DN (to 0) to a
   * maximum DN (to 255), set by the "Min DN" and "Max DN" sliders and
   * fields. A given stretch contributes its first two inputs only.
   */
  class LinearStretchType : public StartEndStretchType {
      Q_OBJECT

    public:
      LinearStretchType(const Histogram &histogram, const Stretch &stretch,
                        const QString &name, const QColor &color);
      ~LinearStretchType() override;

      Stretch getStretch() override;
      void setStretch(Stretch stretch) override;

    protected:
      Stretch startCandidate() override;
      Stretch endCandidate() override;
  };
}

#endif
