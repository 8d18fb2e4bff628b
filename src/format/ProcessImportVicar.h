#ifndef ProcessImportVicar_h
#define ProcessImportVicar_h

#include <fstream>

#include <QString>

#include "ProcessImport.h"

namespace Tavi {
  class Pvl;

  /**
   * Imports VICAR images: it reads the text label at the start of the file
   * (and the end-of-file label when the first says one follows) into a PVL
   * object for the program, and sets the raw driver's areas, dimensions,
   * pixel type, byte order and layout from it. The pixel reading is the raw
   * driver's.
   *
   * The binary label records that may follow the text label come once per
   * file, so they belong to the file header, whatever the layout. Every size
   * the label gives is checked against the file's length before the label
   * text is read or the image is described.
   */
  class ProcessImportVicar : public ProcessImport {
    public:
      ProcessImportVicar();
      ~ProcessImportVicar() override;

      //! Reads the file's labels into the label and describes the image to the raw driver.
      void SetVicarFile(QString vicarFile, Pvl &vicarLab);

    private:
      static qint64 imageRecords(const Pvl &label, qint64 cap);
      //! The label that starts at the byte, one KEYWORD=VALUE item per line; closes the stream.
      QString ExtractPvlLabel(qint64 startPos, std::ifstream &vicarFile) const;
      void describeImage(const Pvl &vicarLab, const QString &vicarFile);
      void appendEndOfFileLabel(Pvl &vicarLab, const QString &vicarFile) const;
  };
}

#endif
