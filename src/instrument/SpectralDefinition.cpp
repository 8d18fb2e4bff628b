/*
 * Reports the counts that the derived constructors fill in; until they do, samples, lines, bands
 * and sections are all 0.
 */
#include "SpectralDefinition.h"

namespace Tavi {
  SpectralDefinition::SpectralDefinition() : m_ns(0), m_nl(0), m_nb(0), m_numSections(0) {
  }


  SpectralDefinition::~SpectralDefinition() = default;


  int SpectralDefinition::sampleCount() const {
    return m_ns;
  }


  int SpectralDefinition::lineCount() const {
    return m_nl;
  }


  int SpectralDefinition::bandCount() const {
    return m_nb;
  }


  int SpectralDefinition::sectionCount() const {
    return m_numSections;
  }
}
