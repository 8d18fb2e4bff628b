#ifndef SpectralDefinition2D_h
#define SpectralDefinition2D_h

#include <vector>

#include <QString>

#include "SpectralDefinition.h"

namespace Tavi {
  class Buffer;
  class FileName;

  /**
   * A spectral definition that differs from sample to sample (a spectrometer
   * whose wavelengths shift across its slit): a list of spectels per sample,
   * read from a cube of two lines whose first line holds the centre
   * wavelengths and whose second line holds the widths, per sample and band.
   * Sections begin after each peak and each trough of the centres of the
   * first sample.
   */
  class SpectralDefinition2D : public SpectralDefinition {
    public:
      explicit SpectralDefinition2D(FileName smileDefFilename);
      ~SpectralDefinition2D() override;

      //! The line is ignored; a sample or band outside the definition gives a default spectel.
      Spectel findSpectel(const int sample, const int line, const int band) const override;
      //! Nearest in the given spectel's sample; the lower band on a tie, band 1 when none is.
      Spectel findSpectel(const Spectel &inSpectel, const int sectionNumber) const override;
      //! Refused: without a sample there is no list to search.
      Spectel findSpectelByWavelength(const double wavelength,
                                      const int sectionNumber) const override;
      int sectionNumber(int s, int l, int b) const override;

      //! One line per spectel, by position in the sample lists.
      QString toString() const;

    private:
      //! Takes one column of one band (line 1 the centre, line 2 the width) from the driver.
      void operator()(Buffer &in);
      //! The last band of a section: the band before the next start, or the last band.
      int sectionEnd(int sectionNumber) const;

      //! One list per sample (index sample - 1), one spectel per band (index band - 1).
      std::vector<std::vector<Spectel>> m_spectelList;
      //! The bands at which sections begin, 1 first.
      std::vector<int> m_sectionList;
  };
}

#endif
