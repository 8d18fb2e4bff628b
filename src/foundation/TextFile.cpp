#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegExp>

#include <cstring>
#include <string>

#include "ByteOrderMark.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "RegularFileInput.h"

namespace Tavi {
  TextFile::TextFile() : p_openmode(0) {
  }


  TextFile::TextFile(const QString &fileName, const char *openMode, const char *extension)
      : p_openmode(0) {
    useFileDefaults();
    Open(fileName, openMode, extension);
  }


  //! Opens the file and reads all of it into the lines, or writes them all to it.
  template <typename Lines>
  void TextFile::openAndTransfer(const QString &fileName, const char *openMode, Lines &lines,
                                 int maxLines, bool skipComments) {
    useFileDefaults();
    Open(fileName, openMode, "");
    if (p_openmode == 1) {
      GetFile(lines, maxLines, skipComments);
    }
    else {
      PutFile(lines, maxLines);
    }
  }


  TextFile::TextFile(const QString &fileName, const char *openMode, QString *lines,
                     const int &maxLines, const bool skipComments) : p_openmode(0) {
    openAndTransfer(fileName, openMode, lines, maxLines, skipComments);
  }


  TextFile::TextFile(const QString &fileName, const char *openMode, std::vector<QString> &lines,
                     const int &maxLines, const bool skipComments) : p_openmode(0) {
    openAndTransfer(fileName, openMode, lines, maxLines, skipComments);
  }


  TextFile::TextFile(const char *fileName, const char *openMode, const char *extension)
      : TextFile(fromEightBit(fileName), openMode, extension) {
  }


  TextFile::TextFile(const char *fileName, const char *openMode, QString *lines,
                     const int &maxLines, const bool skipComments)
      : TextFile(fromEightBit(fileName), openMode, lines, maxLines, skipComments) {
  }


  TextFile::TextFile(const char *fileName, const char *openMode, std::vector<QString> &lines,
                     const int &maxLines, const bool skipComments)
      : TextFile(fromEightBit(fileName), openMode, lines, maxLines, skipComments) {
  }


  TextFile::~TextFile() {
    try {
      Close();
    }
    catch (IException &) {
      // A destructor cannot report; writers that must know call Close.
    }
  }


  void TextFile::Open(const QString &fileName, const char *openMode, const char *) {
    const QString mode = QString::fromLatin1(openMode);

    if (p_stream.is_open()) {
      throw IException(IException::ProgrammerError,
                       "TextFile:Open:-> Already opened with this object: [" + mode + "]:[" +
                       p_filename + "]", TAVI_FILEINFO);
    }

    p_openmode = 0;
    p_filename = FileName(fileName).expanded();
    const std::string path = QFile::encodeName(p_filename).toStdString();
    const QString lowerMode = mode.toLower();
    QFileInfo existing(p_filename);

    if (lowerMode == "input") {
      p_openmode = 1;
      // Lists and tables are read whole: a FIFO or a device is refused as a
      // file that cannot be opened, before its open could block, and the
      // refusal says why.
      const RegularFileInput input(p_filename);
      if (input.isSpecial()) {
        throw IException(IException(IException::IoError,
                                    FileIdentity::notRegularFileMessage(p_filename, "text file"),
                                    TAVI_FILEINFO),
                         IException::IoError,
                         "TextFile:Open:-> Unable to open: [" + mode + "]:[" + p_filename + "]",
                         TAVI_FILEINFO);
      }
      input.open(p_stream, std::ios::in);
    }
    else if (lowerMode == "output") {
      p_openmode = 2;
      if (existing.exists() && existing.size() > 0) {
        throw IException(IException::IoError,
                         "TextFile:Open: -> Output file already exists [" + mode + "]:[" +
                         p_filename + "]", TAVI_FILEINFO);
      }
      p_stream.open(path, std::ios::in | std::ios::out | std::ios::trunc);
      p_stream.clear();
    }
    else if (lowerMode == "overwrite") {
      p_openmode = 3;
      p_stream.open(path, std::ios::in | std::ios::out | std::ios::trunc);
    }
    else if (lowerMode == "append") {
      p_openmode = 4;
      if (existing.exists()) {
        p_stream.open(path, std::ios::in | std::ios::out | std::ios::ate);
      }
      else {
        p_stream.open(path, std::ios::in | std::ios::out | std::ios::trunc);
      }
    }
    else {
      throw IException(IException::ProgrammerError,
                       "TextFile::-> Unknown openmode: (input, output, overwrite, append):[" +
                       mode + "]:[" + p_filename + "]", TAVI_FILEINFO);
    }

    if (!p_stream.is_open()) {
      throw IException(IException::IoError,
                       "TextFile:Open:-> Unable to open: [" + mode + "]:[" + p_filename + "]",
                       TAVI_FILEINFO);
    }
    passByteOrderMark();
  }


  void TextFile::Open(const char *fileName, const char *openMode, const char *extension) {
    Open(fromEightBit(fileName), openMode, extension);
  }


  bool TextFile::OpenChk(bool bailIfNotOpen) {
    if (p_stream.is_open()) {
      return true;
    }
    if (bailIfNotOpen) {
      throw IException(IException::ProgrammerError,
                       "TextFile::-> File not open: [" + p_filename + "]", TAVI_FILEINFO);
    }
    return false;
  }


  void TextFile::Rewind() {
    OpenChk(true);
    p_stream.clear();
    p_stream.seekg(0, std::ios::beg);
    passByteOrderMark();
  }


  /**
   * Lines reach the file in blocks, so a full disk may show only here, when
   * the last block is written: a file written to is then reported as not
   * written. The end-of-file state of a read is no write failure and is
   * cleared first, so that the flush runs.
   */
  void TextFile::Close() {
    if (!p_stream.is_open()) {
      return;
    }
    const bool written = p_openmode != 1;
    p_stream.clear(p_stream.rdstate() & std::ios::badbit);
    p_stream.flush();
    p_stream.close();
    if (written && !p_stream.good()) {
      throw IException(IException::IoError,
                       "TextFile:PutLine: -> Error writing text file: [" + p_filename + "]",
                       TAVI_FILEINFO);
    }
  }


  void TextFile::GetFile(QString *lines, const int &maxLinesToRead, const bool skipComments) {
    OpenChk(true);
    QString line;
    for (int index = 0; readPendingLine(line, skipComments); index++) {
      // Without a limit the caller marks the end of the array by an empty entry.
      bool full = maxLinesToRead > 0 ? index > maxLinesToRead : lines[index].isEmpty();
      if (full) {
        return;
      }
      lines[index] = line;
    }
  }


  void TextFile::GetFile(std::vector<QString> &lines, const int &maxLinesToRead,
                         const bool skipComments) {
    OpenChk(true);
    QString line;
    for (int count = 0; readPendingLine(line, skipComments); count++) {
      if (maxLinesToRead > 0 && count >= maxLinesToRead) {
        return;
      }
      lines.push_back(line);
    }
  }


  void TextFile::PutFile(const QString *lines, const int &maxLinesToWrite) {
    OpenChk(true);
    for (int index = 0; maxLinesToWrite > 0 ? index <= maxLinesToWrite : !lines[index].isEmpty();
         index++) {
      PutLine(lines[index]);
    }
  }


  void TextFile::PutFile(std::vector<QString> &lines, const int &maxLinesToWrite) {
    OpenChk(true);
    for (size_t index = 0; index < lines.size(); index++) {
      if (maxLinesToWrite > 0 && index > static_cast<size_t>(maxLinesToWrite)) {
        return;
      }
      PutLine(lines[index]);
    }
  }


  bool TextFile::GetLine(QString &line, const bool skipComments) {
    return p_GetLine(line, skipComments);
  }


  bool TextFile::GetLineNoFilter(QString &line) {
    return p_GetLine(line, false);
  }


  bool TextFile::GetLine(const bool skipComments) {
    QString dropped;
    return p_GetLine(dropped, skipComments);
  }


  bool TextFile::GetLineNoFilter() {
    QString dropped;
    return p_GetLine(dropped, false);
  }


  void TextFile::PutLine(const QString &line) {
    PutLine(toEightBit(line).constData());
  }


  void TextFile::PutLine(const char *line) {
    OpenChk(true);
    if (line) {
      p_stream << line << toEightBit(p_newLineString).constData();
    }
    if (!line || !p_stream.good()) {
      if (p_openmode == 1) {
        throw IException(IException::ProgrammerError,
                         "TextFile:PutLine: -> Attempt to write to INPUT - Read Only text file: [" +
                         p_filename + "]", TAVI_FILEINFO);
      }
      throw IException(IException::IoError,
                       "TextFile:PutLine: -> Error writing text file: [" + p_filename + "]",
                       TAVI_FILEINFO);
    }
  }


  void TextFile::PutLineComment(const QString &line) {
    PutLine(p_commentString + line);
  }


  void TextFile::PutLineComment(const char *line) {
    PutLineComment(fromEightBit(line));
  }


  QString TextFile::GetComment() {
    return p_commentString;
  }


  QString TextFile::GetNewLine() {
    return p_newLineString;
  }


  void TextFile::SetComment(const char *commentString) {
    p_commentString = fromEightBit(commentString);
  }


  void TextFile::SetNewLine(const char *newLineString) {
    p_newLineString = fromEightBit(newLineString);
  }


  int TextFile::LineCount(const int &maxLinesToRead) {
    OpenChk(true);
    const bool wasAtEnd = p_stream.eof();
    p_stream.clear();
    const std::streampos position = p_stream.tellg();
    p_stream.seekg(0, std::ios::beg);

    int count = 0;
    std::string line;
    // A last line without a newline still reads (only the end-of-file flag is set).
    while (std::getline(p_stream, line)) {
      count++;
      if (maxLinesToRead > 0 && count > maxLinesToRead) {
        break;
      }
    }

    p_stream.clear();
    p_stream.seekg(position);
    restoreEndOfFile(wasAtEnd);
    return count;
  }


  std::streamoff TextFile::Size() {
    OpenChk(true);
    const bool wasAtEnd = p_stream.eof();
    p_stream.clear();
    const std::streampos position = p_stream.tellg();
    p_stream.seekg(0, std::ios::end);
    const std::streamoff size = p_stream.tellg();
    p_stream.seekg(position);
    restoreEndOfFile(wasAtEnd);
    return size;
  }


  bool TextFile::p_GetLine(QString &line, bool skipComments) {
    OpenChk(true);
    std::string buffer;
    do {
      line.clear();
      buffer.clear();
      std::getline(p_stream, buffer);

      if (p_stream.eof()) {
        // What was read before the end stays in the line, yet the result is false.
        line = fromEightBit(buffer);
        return false;
      }
      if (!p_stream) {
        throw IException(IException::IoError,
                         "TextFile:GetLine: -> Error reading text file: [" + p_filename + "]",
                         TAVI_FILEINFO);
      }
      line = fromEightBit(buffer);
    } while (skipComments && isCommentLine(line));

    return true;
  }


  void TextFile::useFileDefaults() {
    p_commentString = "#";
    p_newLineString = "\n";
  }


  bool TextFile::isCommentLine(const QString &line) const {
    if (p_commentString.isEmpty()) {
      return false;
    }
    const int marker = line.indexOf(p_commentString);
    if (marker < 0) {
      return false;
    }
    return marker == 0 || marker == line.indexOf(QRegExp("\\S"));
  }


  /**
   * Reads the next line for the whole-file readers. A last line that lacks
   * its newline is delivered too, so reading a file whole never loses its
   * last line.
   */
  bool TextFile::readPendingLine(QString &line, bool skipComments) {
    if (p_GetLine(line, skipComments)) {
      return true;
    }
    return !line.isEmpty() && !(skipComments && isCommentLine(line));
  }


  /**
   * Reading begins after the UTF-8 byte-order mark that some editors put
   * first in a file (Windows Notepad): it is no text, and it stood before
   * the first name of a batch or pipeline list, which was then not found.
   */
  void TextFile::passByteOrderMark() {
    if (p_openmode != 1) {
      return;
    }
    char start[ByteOrderMark::Utf8Bytes] = {};
    p_stream.read(start, ByteOrderMark::Utf8Bytes);
    if (p_stream.gcount() == ByteOrderMark::Utf8Bytes &&
        std::memcmp(start, ByteOrderMark::Utf8, ByteOrderMark::Utf8Bytes) == 0) {
      return;
    }
    p_stream.clear();
    p_stream.seekg(0, std::ios::beg);
  }


  void TextFile::restoreEndOfFile(bool wasAtEnd) {
    if (wasAtEnd) {
      p_stream.seekg(0, std::ios::end);
      p_stream.get();
    }
  }
}
