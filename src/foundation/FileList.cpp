#include "FileList.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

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

    std::string entryOf(const std::string &line, bool quoted) {
      std::string working = quoted ? stripQuoteRuns(line) : line;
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
    // Once a line holds a double quote, every later line is read as quoted.
    bool quoted = false;
    bool firstLine = true;
    std::string line;
    while (std::getline(in, line)) {
      if (firstLine) {
        ByteOrderMark::drop(line);
        firstLine = false;
      }
      if (line.find('"') != std::string::npos) {
        quoted = true;
      }
      if (line.empty() || isCommentLine(line)) {
        continue;
      }
      append(FileName(fromEightBit(entryOf(line, quoted))));
    }

    if (isEmpty()) {
      throw IException(IException::UserError, "Input Stream Empty", TAVI_FILEINFO);
    }
  }


  void FileList::write(FileName outputFileList) {
    const QString path = outputFileList.expanded();
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }
    write(out);
    out.close();
    // A full disk or a lost device shows only in the stream's state.
    if (!out) {
      throw IException(IException::IoError, Message::FileWrite(path), TAVI_FILEINFO);
    }
  }


  void FileList::write(std::ostream &out) {
    for (const FileName &name : *this) {
      out << name.expanded() << std::endl;
    }
  }
}
