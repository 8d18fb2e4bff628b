#include "FileList.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include <QFile>

#include "ByteOrderMark.h"
#include "FileIdentity.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "RegularFileInput.h"

namespace Tavi {
  namespace {
    bool isListWhiteSpace(char c) {
      return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
    }

    //! A comment starts, after blanks only, with "#" or "//".
    bool isCommentLine(const std::string &line) {
      std::string::size_type first = line.find_first_not_of(' ');
      if (first == std::string::npos) {
        return false;
      }
      return line[first] == '#' || line.compare(first, 2, "//") == 0;
    }

    std::string stripQuoteRuns(const std::string &line) {
      std::string::size_type begin = line.find_first_not_of('"');
      if (begin == std::string::npos) {
        return std::string();
      }
      std::string::size_type end = line.find_last_not_of('"');
      return line.substr(begin, end - begin + 1);
    }

    //! The line without the CR that ends it before its line feed in a list written on Windows.
    std::string withoutFinalCarriageReturn(const std::string &line) {
      if (!line.empty() && line.back() == '\r') {
        return line.substr(0, line.size() - 1);
      }
      return line;
    }

    std::string entryOf(const std::string &line, bool quoted) {
      // The closing quotes end the line only once its CR is gone.
      std::string working = quoted ? stripQuoteRuns(withoutFinalCarriageReturn(line)) : line;
      std::string::size_type begin = 0;
      while (begin < working.size() && isListWhiteSpace(working[begin])) {
        begin++;
      }
      std::string::size_type end = begin;
      // Inside quotes a comma belongs to the name; blanks still end it.
      while (end < working.size() && !isListWhiteSpace(working[end]) &&
             (quoted || working[end] != ',')) {
        end++;
      }
      return working.substr(begin, end - begin);
    }


    /**
     * Reads the lines of one list in turn, for the reader and for the
     * writer's check alike: the first may begin with a byte-order mark, and
     * once a line holds a double quote, every later line is read as quoted.
     */
    class ListLineReader {
      public:
        //! Whether the line names a file; its name is then the entry.
        bool read(std::string line, std::string &entry) {
          if (m_firstLine) {
            ByteOrderMark::drop(line);
            m_firstLine = false;
          }
          if (line.find('"') != std::string::npos) {
            m_quoted = true;
          }
          if (line.empty() || isCommentLine(line)) {
            return false;
          }
          entry = entryOf(line, m_quoted);
          return true;
        }

      private:
        bool m_firstLine = true;
        bool m_quoted = false;
    };
  }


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
    ListLineReader lines;
    std::string line;
    std::string entry;
    while (std::getline(in, line)) {
      if (lines.read(line, entry)) {
        append(FileName(fromEightBit(entry)));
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
   * the list would not read back as it is, a blank in it or a line read
   * as a comment, is refused.
   */
  std::vector<std::string> FileList::listLines() const {
    std::vector<std::string> lines;
    ListLineReader readBack;
    for (const FileName &name : *this) {
      const QString expanded = name.expanded();
      std::string line = toEightBit(expanded).constData();
      std::string entry;
      if (!readBack.read(line, entry)) {
        throw IException(IException::UserError,
                         "The file name [" + expanded + "] cannot be written to a list, which "
                         "would read its line as a comment or an empty line",
                         TAVI_FILEINFO);
      }
      const QString readName = FileName(fromEightBit(entry)).expanded();
      if (readName != expanded) {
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
