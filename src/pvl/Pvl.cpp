#include "Pvl.h"

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

#include <QFile>
#include <QFileInfo>

#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "Message.h"
#include "PvlBlockReading.h"
#include "PvlFormat.h"
#include "PvlWriteScope.h"
#include "ReplacementFile.h"

namespace Tavi {

  Pvl::Pvl() : PvlObject("Root") {
    init();
  }


  Pvl::Pvl(const QString &file) : PvlObject("Root") {
    init();
    read(file);
  }


  Pvl::Pvl(const Pvl &other) : PvlObject(other), m_terminator(other.m_terminator) {
  }


  Pvl::~Pvl() = default;


  Pvl &Pvl::operator=(const Pvl &other) {
    if (this == &other) {
      return *this;
    }
    PvlObject::operator=(other);
    m_terminator = other.m_terminator;
    // A label copied from this one may refer to the template this one owns;
    // that template is kept rather than left dangling.
    if (formatTemplate() != m_ownedTemplate.get()) {
      m_ownedTemplate.reset();
    }
    return *this;
  }


  void Pvl::init() {
    setFileName("");
    m_terminator = "End";
    m_ownedTemplate.reset();
  }


  /**
   * Adds the items of a file after what the label already holds. The label
   * keeps the expanded path and whatever was read before a failure.
   */
  void Pvl::read(const QString &file) {
    QString path = FileName(file).expanded();
    setFileName(path);

    // Opened by the bytes QFile opens the name with, so that a label is found
    // under any name its data is. A folder opens like a file but reads as
    // nothing, which would pass for an empty label.
    if (QFileInfo(path).isDir()) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }
    // A FIFO would block the open until a writer came, a device never end.
    FileIdentity::requireRegularFile(path, "PVL file");
    std::ifstream stream(QFile::encodeName(path).constData());
    if (!stream) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }

    try {
      stream >> *this;
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Unable to read PVL file [" + path + "]", TAVI_FILEINFO);
    }
    catch (...) {
      throw IException(IException::UnclassifiedError,
                       "Unable to read PVL file [" + path + "]", TAVI_FILEINFO);
    }
  }


  //! Uses a label the caller keeps alive as the template.
  void Pvl::setFormatTemplate(Pvl &temp) {
    if (&temp != m_ownedTemplate.get()) {
      m_ownedTemplate.reset();
    }
    PvlObject::setFormatTemplate(temp);
  }


  void Pvl::setFormatTemplate(const QString &file) {
    m_ownedTemplate.reset();
    PvlObject::setFormatTemplate(nullptr);
    m_ownedTemplate.reset(new Pvl(file));
    PvlObject::setFormatTemplate(*m_ownedTemplate);
  }


  /**
   * Validates a label against this template label. The results become a
   * copy of the label reduced to what the template does not cover.
   */
  void Pvl::validatePvl(const Pvl &pvl, Pvl &results) const {
    results = pvl;
    validateBlocks(pvl, results);
    validateAllKeywords(results);
  }


  QString Pvl::terminator() const {
    return m_terminator;
  }


  void Pvl::setTerminator(const QString &term) {
    m_terminator = term;
  }


  namespace {
    //! 1 + the number of line feeds before the position; binary bytes end the count.
    int lineNumberAt(std::istream &is, std::istream::pos_type errorPosition) {
      int lineNumber = 1;
      while (is.good() && is.tellg() < errorPosition) {
        int next = is.get();
        if (next == '\n') {
          lineNumber++;
        }
        else if (next != EOF && !isprint(next) && !isspace(next)) {
          is.seekg(errorPosition, std::ios::beg);
        }
      }
      return lineNumber;
    }


    //! Reads the top level of a label, stopping at End or a non-printable byte.
    void readTopLevel(std::istream &is, Pvl &result) {
      PvlKeyword keyword;
      std::istream::pos_type beforeKeyword = is.tellg();
      is >> keyword;

      while (!keyword.isNamed("End")) {
        if (keyword.isNamed("EndGroup") || keyword.isNamed("EndObject")) {
          is.seekg(beforeKeyword, std::ios::beg);
          throw IException(IException::UnclassifiedError,
                           "Unexpected [" + keyword.name() + "] in PVL Object [ROOT]",
                           TAVI_FILEINFO);
        }

        if (!PvlBlockReading::readNestedBlock(is, beforeKeyword, keyword, result, 0)) {
          result.addKeyword(keyword);
        }

        beforeKeyword = is.tellg();
        if (!is.good()) {
          break;
        }
        int next = is.peek();
        if (next < 32 || next > 126) {
          break;
        }
        is >> keyword;
      }
    }
  }


  /**
   * Reads a whole label from the stream. Any failure is reported as an error
   * that names the line at which reading stopped, with the reader's own
   * reason as its cause.
   */
  std::istream &operator>>(std::istream &is, Pvl &result) {
    if (!is.good()) {
      throw IException(IException::ProgrammerError,
                       "Tried to read input stream with an error state into a Pvl",
                       TAVI_FILEINFO);
    }

    try {
      readTopLevel(is, result);
    }
    catch (IException &e) {
      if (is.eof() && !is.bad()) {
        is.clear();
        is.unget();
      }

      std::istream::pos_type errorPosition = is.tellg();
      if (errorPosition == std::istream::pos_type(-1)) {
        throw;
      }

      is.seekg(0, std::ios::beg);
      if (is.tellg() == std::istream::pos_type(-1)) {
        throw;
      }

      int lineNumber = lineNumberAt(is, errorPosition);
      throw IException(e, IException::UnclassifiedError,
                       "Error in PVL file on line [" + QString::number(lineNumber) + "]",
                       TAVI_FILEINFO);
    }

    return is;
  }
  /**
   * Writes the label into a file, replacing what it held. A label without a
   * format is written in the plain one, which is detached again afterwards.
   */
  void Pvl::write(const QString &file) {
    const QString path = FileName(file).expanded();
    const std::string text = fileText(path);

    std::ofstream stream(QFile::encodeName(path).constData(), std::ios::out | std::ios::trunc);
    if (!stream) {
      throw IException(IException::IoError, Message::FileCreate(path), TAVI_FILEINFO);
    }
    stream << text;
    stream.flush();
    // A full disk or a lost device shows only in the stream's state.
    if (!stream) {
      throw IException(IException::IoError,
                       "Unable to write PVL to file [" + path + "]", TAVI_FILEINFO);
    }
  }


  void Pvl::replace(const QString &file) {
    const QString path = FileName(file).expanded();
    ReplacementFile::write(path, QByteArray::fromStdString(fileText(path)),
                           "Unable to write PVL to file [" + path + "]");
  }


  std::string Pvl::fileText(const QString &path) {
    PvlWriteScope scope(*this);
    std::ostringstream stream;
    try {
      stream << *this;
      if (!m_terminator.isEmpty()) {
        stream << scope.format().formatEOL().toLatin1().constData();
      }
    }
    catch (IException &e) {
      throw IException(e, IException::IoError,
                       "Unable to write PVL to file [" + path + "]", TAVI_FILEINFO);
    }
    catch (...) {
      throw IException(IException::IoError,
                       "Unable to write PVL to file [" + path + "]", TAVI_FILEINFO);
    }
    return stream.str();
  }


  //! Adds the label after what the file holds, creating a missing file.
  void Pvl::append(const QString &file) {
    const QString path = FileName(file).expanded();
    PvlWriteScope scope(*this);

    std::ofstream stream(QFile::encodeName(path).constData(), std::ios::out | std::ios::app);
    if (!stream) {
      throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
    }

    try {
      stream << *this;
      if (!m_terminator.isEmpty()) {
        stream << scope.format().formatEOL().toLatin1().constData();
      }
      stream.flush();
    }
    catch (...) {
      throw IException(IException::IoError,
                       "Unable to append PVL infomation to file [" + path + "]", TAVI_FILEINFO);
    }
    if (!stream) {
      throw IException(IException::IoError,
                       "Unable to append PVL infomation to file [" + path + "]", TAVI_FILEINFO);
    }
  }


  /**
   * Writes the whole label: its comments, the root's keywords, objects and
   * groups at column 0, then the terminator, without a line end after it.
   */
  std::ostream &operator<<(std::ostream &os, Pvl &pvl) {
    PvlWriteScope scope(pvl);
    const std::string eol = scope.format().formatEOL().toStdString();
    const PvlObject outTemplate = PvlWriteScope::effectiveTemplate(
        pvl.formatTemplate(), true, "Could not open the template file [%1]");

    std::ostringstream text;
    if (pvl.comments() > 0) {
      for (int i = 0; i < pvl.comments(); i++) {
        text << pvl.comment(i).toLatin1().constData() << eol;
      }
      text << eol;
    }

    if (pvl.keywords() > 0) {
      text << static_cast<PvlContainer &>(pvl) << eol;
    }

    pvl.writeNestedBlocks(text, outTemplate, pvl.indent());

    std::string written = text.str();
    if (pvl.terminator().isEmpty()) {
      // A label stored inside another file ends with its last item's own
      // line, so whatever follows it starts right there.
      if (written.size() >= eol.size() &&
          written.compare(written.size() - eol.size(), eol.size(), eol) == 0) {
        written.erase(written.size() - eol.size());
      }
    }
    else {
      written += pvl.terminator().toLatin1().constData();
    }
    os << written;
    return os;
  }
}
