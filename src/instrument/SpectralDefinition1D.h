#ifndef SpectralDefinition1D_h
#define SpectralDefinition1D_h

#include <vector>

#include <QString>

#include "SpectralDefinition.h"

namespace Tavi {
  class FileName;

  /**
   * A spectral definition that holds for every sample and line: one list of
   * spectels, read from a comma-separated file of two columns (centre
   * wavelength, width), one row per band. A new section begins where the
   * centres turn back against the direction set by the first two rows.
   */
  class SpectralDefinition1D : public SpectralDefinition {
    public:
      explicit SpectralDefinition1D(FileName smileDefFilename);
      ~SpectralDefinition1D() override;

      //! Sample and line are ignored; a band beyond the definition gives a default spectel.
      Spectel findSpectel(const int sample, const int line, const int band) const override;
      Spectel findSpectel(const Spectel &inSpectel, const int sectionNumber) const override;
      //! The spectel of the section whose centre is nearest; the earlier one on a tie.
      Spectel findSpectelByWavelength(const double wavelength,
                                      const int sectionNumber) const override;
      int sectionNumber(int s, int l, int b) const override;

      //! Each section under its heading, one line per spectel.
      QString toString() const;

    private:
      //! The sections in band order, each with its spectels in band order.
      std::vector<std::vector<Spectel>> m_spectelList;
      //! The first centre is smaller than the second.
      bool m_ascending;
  };
}

#endif
