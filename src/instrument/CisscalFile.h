#ifndef CisscalFile_h
#define CisscalFile_h

#include <QString>

#include "TextFile.h"

namespace Tavi {
  /**
   * A support file of the Cassini imaging team's calibration package. Such
   * a file opens with a free-form header that ends on the line holding the
   * marker "\begindata"; this reader hides every line up to and including
   * that one and then hands out the data lines exactly as they stand,
   * comment and blank lines included.
   */
  class CisscalFile : public TextFile {
    public:
      CisscalFile(const QString &filename, const char *openmode = "input",
                  const char *extension = "");

      //! The next data line; false, with an empty line, at the end of the file.
      bool GetLine(QString &line);

    protected:
      bool p_GetLine(QString &line);

    private:
      //! Set for good once the marker line has been passed; rewinding does not clear it.
      bool p_begindataFound;
  };
}

#endif
