#ifndef ProcessImportFits_h
#define ProcessImportFits_h

#include <fstream>
#include <memory>
#include <vector>

#include <QString>

#include "FileName.h"
#include "ProcessImport.h"
#include "PvlGroup.h"

namespace Tavi {
  /**
   * Imports the images of a FITS file: it reads every header of the file
   * into a group "FitsLabels" of its own (one keyword per card, values as
   * written), records where each header's data begin, and prepares the raw
   * driver to read the image of a chosen header with its type, size, BZERO
   * and BSCALE. The pixel reading is the raw driver's.
   *
   * Every size a header gives is checked against the file's length before
   * anything is sought or allocated, so a damaged header cannot send the
   * reading past the end of the file or make it ask for memory the file
   * could never fill.
   */
  class ProcessImportFits : public ProcessImport {
    public:
      ProcessImportFits();
      ~ProcessImportFits() override;

      //! Opens the file and reads its headers; must come first.
      void setFitsFile(FileName fitsFile);
      //! A copy of the label group of a header, counted from 0.
      PvlGroup fitsLabel(int labelNumber) const;
      //! Prepares the raw driver to read the image of the header; its organisation is set before.
      void setProcessFileStructure(int labelNumber);
      //! An Instrument group from the FITS keywords of a label that name the observation.
      PvlGroup standardInstrumentGroup(PvlGroup fitsLabel) const;

      //! Reads every header of the open file, up to the first that describes no image.
      void extractFitsLabels();

    private:
      void checkFileSet() const;
      QString expandedFitsName() const;
      //! Bytes of data that follow a header, checked against what the file holds after them.
      void refuseRandomGroups(const PvlGroup &label, int headerNumber) const;
      qint64 dataBytes(const PvlGroup &label, qint64 dataStart, qint64 fileBytes,
                       int headerNumber) const;
      //! BZERO's or BSCALE's number, or the absent value when the header has none.
      double scaling(const PvlGroup &label, const QString &keyword, double absent,
                     int headerNumber);

      std::unique_ptr<std::vector<PvlGroup>> m_fitsLabels;
      FileName m_name;
      std::ifstream m_file;
      std::unique_ptr<std::vector<int>> m_headerSizes;
      std::unique_ptr<std::vector<qint64>> m_dataStarts;
  };
}

#endif
