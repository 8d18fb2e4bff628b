#ifndef OriginalLabel_h
#define OriginalLabel_h

#include <QString>

#include "Blob.h"
#include "Pvl.h"

namespace Tavi {
  /**
   * The label of the product a cube was imported from, kept verbatim as PVL
   * text in a blob so that no keyword of the original is lost on import. It
   * is stored once by the importer and carried from cube to cube.
   */
  class OriginalLabel : public Blob {
    public:
      OriginalLabel();
      explicit OriginalLabel(const Pvl &label);
      explicit OriginalLabel(const QString &file);
      ~OriginalLabel() override;

      Pvl ReturnLabels();

    protected:
      void WriteInit() override;

    private:
      Pvl m_originalLabel;
  };
}

#endif
