/*
 * Loads a two-line calibration cube into one list of spectels per sample and answers look-ups from
 * those lists. The constructor drives the pass over the cube, and each column goes through
 * operator(), which appends a spectel and, on the first sample, notes where sections begin. The
 * appending depends on the order of delivery: bands must rise within a sample and new samples must
 * come in turn, since list positions stand for both numbers. The section starts of sample 1 apply
 * to all samples.
 */
#include "SpectralDefinition2D.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"
#include "ProcessBySample.h"
#include "Progress.h"
#include "SpecialPixel.h"

namespace Tavi {
  SpectralDefinition2D::SpectralDefinition2D(FileName smileDefFilename) {
    const QString fileName = smileDefFilename.expanded();
    ProcessBySample process;
    CubeAttributeInput attributes;
    // Opening errors are the cube's own and reach the caller as they are.
    Cube *cube = process.SetInputCube(fileName, attributes, 0);

    try {
      if (cube->lineCount() != 2) {
        throw IException(IException::UserError,
                         QString("Input calibration file [%1] must have 2 lines: one containing "
                                 "wavelength centers and one containing widths")
                             .arg(fileName),
                         TAVI_FILEINFO);
      }

      m_ns = cube->sampleCount();
      m_nb = cube->bandCount();
      // The cube's two lines are centre and width, not image positions, so they are not reported
      // as a line count.
      m_nl = 0;
      // Band 1 opens the first section without a test, so operator() can rely on back() from its
      // first call.
      m_sectionList.push_back(1);

      // Bands first, so that every sample's list is filled band by band
      // before the next sample begins.
      process.SetProcessingDirection(ProcessByBrick::BandsFirst);
      process.Progress()->SetText("Importing Spectral Definition Cube");
      process.ProcessCubeInPlace([this](Buffer &in) { (*this)(in); }, false);
      process.Finalize();

      // The starts are complete only after the pass, so they are counted here.
      m_numSections = static_cast<int>(m_sectionList.size());
    }
    catch (IException &e) {
      m_spectelList.clear();
      m_sectionList.clear();
      throw IException(e, IException::UnclassifiedError,
                       QString("Unable to open input cube [%1] and read it into a spectral "
                               "definition.")
                           .arg(fileName),
                       TAVI_FILEINFO);
    }
  }


  SpectralDefinition2D::~SpectralDefinition2D() = default;


  void SpectralDefinition2D::operator()(Buffer &in) {
    const int sample = in.Sample();
    const int band = in.Band();
    if (band == 1) {
      m_spectelList.emplace_back();
    }
    // A list is opened by its sample's band 1; a sample that arrives before its list exists would
    // index past the end.
    if (sample < 1 || sample > static_cast<int>(m_spectelList.size())) {
      throw IException(IException::ProgrammerError,
                       QString("The column of sample [%1] came out of order").arg(sample),
                       TAVI_FILEINFO);
    }
    std::vector<Spectel> &spectels = m_spectelList[sample - 1];
    // Reading in[1] needs the second line, which the constructor has checked before the pass.
    spectels.push_back(Spectel(sample, INT_MIN, band, Null, in[0], in[1]));

    // Sections are found on the first sample alone: a band after a peak or a
    // trough of the centres starts one, unless the band before it already did.
    if (sample != 1 || band < 3 || m_sectionList.back() == band - 1) {
      return;
    }
    const double before = spectels[band - 3].centerWavelength();
    const double middle = spectels[band - 2].centerWavelength();
    const double after = spectels[band - 1].centerWavelength();
    if ((middle > before && middle > after) || (before > middle && after > middle)) {
      // For centres 400, 500, 450, 460, 470, band 3 follows the peak 500 and starts a section.
      // Band 4 follows the trough 450 but is skipped, because band 3 has just started one; the
      // starts are 1 and 3.
      m_sectionList.push_back(band);
    }
  }


  Spectel SpectralDefinition2D::findSpectel(const int sample, const int, const int band) const {
    if (sample < 1 || sample > static_cast<int>(m_spectelList.size())) {
      return Spectel();
    }
    const std::vector<Spectel> &spectels = m_spectelList[sample - 1];
    if (band < 1 || band > static_cast<int>(spectels.size())) {
      return Spectel();
    }
    return spectels[band - 1];
  }


  Spectel SpectralDefinition2D::findSpectel(const Spectel &inSpectel,
                                            const int sectionNumber) const {
    if (sectionNumber < 0 || sectionNumber >= sectionCount()) {
      throw IException(IException::UserError,
                       "Input section number is greater than total number of sections.",
                       TAVI_FILEINFO);
    }
    // The given spectel must carry a real sample: one handed out by a one-dimensional definition
    // has INT_MIN here and gets the default back.
    const int sample = inSpectel.sample();
    if (sample < 1 || sample > static_cast<int>(m_spectelList.size()) ||
        m_spectelList[sample - 1].empty()) {
      return Spectel();
    }
    const std::vector<Spectel> &spectels = m_spectelList[sample - 1];

    // With starts 1 and 3 and 5 bands, section 0 searches bands 1 to 2 and section 1 bands 3 to 5.
    const int first = m_sectionList[sectionNumber];
    const int last = std::min(sectionEnd(sectionNumber), static_cast<int>(spectels.size()));
    double nearest = DBL_MAX;
    int found = 0;
    for (int band = first; band <= last; band++) {
      const double distance =
          std::fabs(spectels[band - 1].centerWavelength() - inSpectel.centerWavelength());
      if (distance < nearest) {
        nearest = distance;
        found = band;
      }
    }
    return found ? spectels[found - 1] : spectels[0];
  }


  Spectel SpectralDefinition2D::findSpectelByWavelength(const double wavelength,
                                                        const int sectionNumber) const {
    // Code that holds only the base class must expect this throw, where the one-dimensional
    // definition gives an answer.
    throw IException(IException::ProgrammerError,
                     QString("A two-dimensional spectral definition cannot find the spectel of "
                             "wavelength [%1] in section [%2] without a sample: use findSpectel "
                             "with a spectel of the sample")
                         .arg(wavelength)
                         .arg(sectionNumber),
                     TAVI_FILEINFO);
  }


  int SpectralDefinition2D::sectionNumber(int, int, int b) const {
    // An exact start is matched first because the test between starts further down excludes both
    // ends. With starts 1, 3 and 5, band 3 gives 1 here, band 4 gives 1 below, and band 7 falls
    // through to the last section, 2.
    for (size_t i = 0; i < m_sectionList.size(); i++) {
      if (m_sectionList[i] == b) {
        return static_cast<int>(i);
      }
    }
    if (m_sectionList.size() == 1) {
      return 0;
    }
    for (size_t i = 0; i + 1 < m_sectionList.size(); i++) {
      if (m_sectionList[i] < b && b < m_sectionList[i + 1]) {
        return static_cast<int>(i);
      }
    }
    return sectionCount() - 1;
  }


  // The number must not be negative, which findSpectel checks first. The last section has no next
  // start and so ends at m_nb.
  int SpectralDefinition2D::sectionEnd(int sectionNumber) const {
    if (sectionNumber + 1 < static_cast<int>(m_sectionList.size())) {
      return m_sectionList[sectionNumber + 1] - 1;
    }
    return m_nb;
  }


  QString SpectralDefinition2D::toString() const {
    QString text;
    // Both printed numbers count from 0, so (0, 2) is sample 1, band 3.
    for (size_t i = 0; i < m_spectelList.size(); i++) {
      for (size_t j = 0; j < m_spectelList[i].size(); j++) {
        const Spectel &spectel = m_spectelList[i][j];
        text += "Spectel at (s,b) (" + QString::number(i) + ", " + QString::number(j) +
                ") : Wavelength=" + QString::number(spectel.centerWavelength()) +
                " Width=" + QString::number(spectel.filterWidth()) + "\n";
      }
    }
    return text;
  }
}
