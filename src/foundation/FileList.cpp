#include "FileList.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include <QFile>

#include "FileIdentity.h"
#include "IException.h"
#include "IString.h"
#include "ListLineReader.h"
#include "Message.h"
#include "RegularFileInput.h"

namespace Tavi {
  FileList::FileList() {
  }


  FileList::FileList(FileName listFile) {
    read(listFile);
  }


  FileList::FileList(std::istream &in) {
    read(in);
  }


  void FileList::read(FileName listFile) {
    const QString path = listFile.expanded();
    // A FIFO or a device is no list file: opening one may block, reading
    // one may never end. The refusal says why.
    std::ifstream in;
    const RegularFileInput input(path);
    if (input.isSpecial()) {
      throw IException(IException(IException::IoError,
                                  FileIdentity::notRegularFileMessage(path, "list file"),
                                  TAVI_FILEINFO),
                       IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }
    if (!input.open(in, std::ios::in)) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }

    try {
      read(in);
    }
    catch (IException &) {
      throw IException(IException::UserError, "File [" + path + "] contains no data",
                       TAVI_FILEINFO);
    }
  }


  void FileList::read(std::istream &in) {
    ListLineReader lines(ListLineReader::FirstWord);
    std::string line;
    while (std::getline(in, line)) {
      for (const QString &name : lines.read(fromEightBit(line))) {
        append(FileName(name));
      }
    }

    if (isEmpty()) {
      throw IException(IException::UserError, "Input Stream Empty", TAVI_FILEINFO);
    }
  }


  void FileList::write(FileName outputFileList) {
    const QString path = outputFileList.expanded();
    std::vector<std::string> lines;
    try {
      lines = listLines();
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, Message::FileWrite(path), TAVI_FILEINFO);
    }
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }
    writeLines(out, lines);
    out.close();
    // A full disk or a lost device shows only in the stream's state.
    if (!out) {
      throw IException(IException::IoError, Message::FileWrite(path), TAVI_FILEINFO);
    }
  }


  void FileList::write(std::ostream &out) {
    writeLines(out, listLines());
  }


  /**
   * The line of each entry: its expanded name, up to a NUL. A name that
   * the list would not read back as it is, a blank or a line end in it or a
   * line read as a comment, is refused.
   */
  std::vector<std::string> FileList::listLines() const {
    std::vector<std::string> lines;
    ListLineReader readBack(ListLineReader::FirstWord);
    for (const FileName &name : *this) {
      const QString expanded = name.expanded();
      std::string line = toEightBit(expanded).constData();
      const QStringList readNames = readBack.read(fromEightBit(line));
      if (readNames.isEmpty()) {
        throw IException(IException::UserError,
                         "The file name [" + expanded + "] cannot be written to a list, which "
                         "would read its line as a comment or an empty line",
                         TAVI_FILEINFO);
      }
      const QString readName = FileName(readNames.first()).expanded();
      if (readNames.size() > 1 || readName != expanded) {
        throw IException(IException::UserError,
                         "The file name [" + expanded + "] cannot be written to a list, which "
                         "would read it back as [" + readName + "]",
                         TAVI_FILEINFO);
      }
      lines.push_back(line);
    }
    return lines;
  }


  void FileList::writeLines(std::ostream &out, const std::vector<std::string> &lines) {
    for (const std::string &line : lines) {
      out << line << std::endl;
    }
  }
}
