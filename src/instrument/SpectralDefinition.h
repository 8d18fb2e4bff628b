#ifndef SpectralDefinition_h
#define SpectralDefinition_h

#include "Spectel.h"

namespace Tavi {
  /**
   * Which centre wavelength and which width every band of an instrument's
   * cubes samples, with the bands grouped into sections: runs of bands over
   * which the centre wavelength moves one way (a spectrometer with several
   * detectors repeats its range once per detector). Sections are counted
   * from 0; samples, lines and bands from 1. A definition is complete when
   * its constructor returns and never changes afterwards; look-ups return
   * copies.
   */
  class SpectralDefinition {
    public:
      SpectralDefinition();
      virtual ~SpectralDefinition();

      //! The spectel of a band at a position.
      virtual Spectel findSpectel(const int sample, const int line, const int band) const = 0;
      //! The spectel of the section nearest in wavelength to the given one.
      virtual Spectel findSpectel(const Spectel &inSpectel, const int sectionNumber) const = 0;
      virtual Spectel findSpectelByWavelength(const double wavelength,
                                              const int sectionNumber) const = 0;
      virtual int sampleCount() const;
      virtual int lineCount() const;
      virtual int bandCount() const;
      virtual int sectionCount() const;
      //! The section that holds the band at a position.
      virtual int sectionNumber(int s, int l, int b) const = 0;

    protected:
      int m_ns;
      int m_nl;
      int m_nb;
      int m_numSections;
  };
}

#endif
