/*
 * Reads a table of band centres and widths from a CSV file and answers look-ups by band or by
 * wavelength from memory. The constructor walks the rows once and cuts them into sections, which
 * the later calls share and do not change. Because the sections keep the file's order, a band
 * number is turned into a place by counting off section sizes. Wavelength searches stay within one
 * section, since the same wavelength can occur in several.
 */
#include "SpectralDefinition1D.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "CSVReader.h"
#include "FileName.h"
#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  SpectralDefinition1D::SpectralDefinition1D(FileName smileDefFilename) : m_ascending(false) {
    const QString fileName = smileDefFilename.expanded();
    try {
      // No header, nothing skipped, empty fields kept, comment lines dropped.
      CSVReader csv(fileName, false, 0, ',', true, true);

      if (csv.columns() != 2) {
        throw IException(IException::UserError,
                         QString("Input calibration file [%1] must have 2 columns with the "
                                 "format: wavelength centers, wavelength widths")
                             .arg(fileName),
                         TAVI_FILEINFO);
      }
      // The direction is taken from the first two centres, so a single row could not set it.
      if (csv.rows() <= 1) {
        throw IException(IException::UserError,
                         QString("Input calibration file [%1] must have at least 2 lines.")
                             .arg(fileName),
                         TAVI_FILEINFO);
      }

      const CSVReader::CSVAxis centers = csv.getColumn(0);
      const CSVReader::CSVAxis widths = csv.getColumn(1);
      const int rows = centers.dim();

      // Text that is not a number reads as 0, as QString's conversion gives it.
      m_ascending = centers[0].toDouble() < centers[1].toDouble();

      std::vector<Spectel> section;
      double previous = centers[0].toDouble();
      for (int row = 0; row < rows; row++) {
        const double center = centers[row].toDouble();
        const double width = widths[row].toDouble();
        // Equal neighbours never start a section.
        if (row >= 2 && ((m_ascending && center < previous) ||
                         (!m_ascending && center > previous))) {
          // With centres 400, 500, 450, 460 the direction is ascending, and 450 < 500 closes the
          // section of bands 1 and 2; 460 > 450 then joins 450 in the second.
          m_spectelList.push_back(section);
          section.clear();
        }
        // Sample and line are INT_MIN because a row holds for every position; the band is the row
        // counted from 1.
        section.push_back(Spectel(INT_MIN, INT_MIN, row + 1, Null, center, width));
        previous = center;
      }
      // No turn follows the last run, so it is stored here.
      m_spectelList.push_back(section);

      m_nb = rows;
      m_ns = 1;
      m_nl = 1;
      m_numSections = static_cast<int>(m_spectelList.size());
    }
    catch (IException &e) {
      m_spectelList.clear();
      // The column and row errors thrown above also land here and reach the caller wrapped in this
      // one.
      throw IException(e, IException::UnclassifiedError,
                       QString("Unable to open input file [%1]. Is it a valid CSV?").arg(fileName),
                       TAVI_FILEINFO);
    }
  }


  SpectralDefinition1D::~SpectralDefinition1D() = default;


  // With sections of 2 and 3 bands, band 4 leaves 2 after the first section and gives the second
  // spectel of the next. Band 0 or less ends in the first section with the default.
  Spectel SpectralDefinition1D::findSpectel(const int, const int, const int band) const {
    int remaining = band;
    for (const std::vector<Spectel> &section : m_spectelList) {
      const int size = static_cast<int>(section.size());
      if (remaining <= size) {
        return remaining >= 1 ? section[remaining - 1] : Spectel();
      }
      remaining -= size;
    }
    return Spectel();
  }


  Spectel SpectralDefinition1D::findSpectel(const Spectel &inSpectel,
                                            const int sectionNumber) const {
    return findSpectelByWavelength(inSpectel.centerWavelength(), sectionNumber);
  }


  Spectel SpectralDefinition1D::findSpectelByWavelength(const double wavelength,
                                                        const int sectionNumber) const {
    if (sectionNumber < 0 || sectionNumber >= sectionCount()) {
      throw IException(IException::UserError,
                       "Input section number is greater than total number of sections.",
                       TAVI_FILEINFO);
    }

    const std::vector<Spectel> &section = m_spectelList[sectionNumber];
    double nearest = DBL_MAX;
    const Spectel *found = nullptr;
    for (const Spectel &spectel : section) {
      const double distance = std::fabs(spectel.centerWavelength() - wavelength);
      if (distance < nearest) {
        nearest = distance;
        found = &spectel;
      }
    }
    // A NaN wavelength makes each comparison false, so nothing is found and a placeholder with
    // centre and width 0 is returned.
    if (!found) {
      return Spectel(INT_MIN, INT_MIN, INT_MIN, Null, 0.0, 0.0);
    }
    return *found;
  }


  // The running sum includes section i when it is compared: with sizes 2 and 3, band 3 exceeds 2
  // but not 5 and gives section 1. Bands below 1 give 0.
  int SpectralDefinition1D::sectionNumber(int, int, int b) const {
    int bandsBefore = 0;
    for (size_t i = 0; i < m_spectelList.size(); i++) {
      bandsBefore += static_cast<int>(m_spectelList[i].size());
      if (b <= bandsBefore) {
        return static_cast<int>(i);
      }
    }
    // A band beyond the definition counts with the last section.
    return sectionCount() - 1;
  }


  QString SpectralDefinition1D::toString() const {
    QString text;
    for (size_t i = 0; i < m_spectelList.size(); i++) {
      text += "----Section " + QString::number(i) + "----\n";
      for (const Spectel &spectel : m_spectelList[i]) {
        text += "Wavelength= " + QString::number(spectel.centerWavelength()) + ", Width= " +
                QString::number(spectel.filterWidth()) + "\n";
      }
    }
    return text;
  }
}
