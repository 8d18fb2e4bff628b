#include "Pvl.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

#include <QFile>
#include <QFileInfo>

#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "PvlBlockReading.h"
#include "PvlFileReading.h"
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
    PvlFileReading::read(stream, path, *this);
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
    //! 1 + the number of line feeds before the position; ASCII control bytes end the count.
    int lineNumberAt(std::istream &is, std::istream::pos_type errorPosition) {
      int lineNumber = 1;
      while (is.good() && is.tellg() < errorPosition) {
        int next = is.get();
        if (next == '\n') {
          lineNumber++;
        }
        else if (next != EOF && next < 0x80 && !isprint(next) && !isspace(next)) {
          is.seekg(errorPosition, std::ios::beg);
        }
      }
      return lineNumber;
    }


    //! Tab, vertical tab and form feed: the control characters that lay out text.
    bool isLayoutSpace(int c) {
      return c == '\t' || c == '\v' || c == '\f';
    }


    //! Takes white space up to the next other character, which it returns (EOF at the end).
    int skipWhiteSpace(std::istream &is) {
      while (is.good()) {
        // One peek per character: peeking again at the end of the stream
        // would mark it failed, not just ended.
        const int next = is.peek();
        if (next != ' ' && next != '\r' && next != '\n' && !isLayoutSpace(next)) {
          return next;
        }
        is.get();
      }
      return EOF;
    }


    //! Reads the top level of a label, stopping at End or a control byte other than a tab.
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
        if (isLayoutSpace(next)) {
          // A line indented by hand with a tab is text, as a tab is
          // anywhere else in a label.
          next = skipWhiteSpace(is);
          beforeKeyword = is.tellg();
          if (!is.good()) {
            break;
          }
        }
        // Any other control character or DEL ends the label (binary data
        // after a label without an End); bytes from 0x80 up begin text
        // outside ASCII.
        if (next < 32 || next == 127) {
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
        stream << toEightBit(scope.format().formatEOL()).constData();
      }
    }
    catch (IException &e) {
      // Text the file's format cannot hold is the user's to mend, not the disk's.
      const IException::ErrorType type =
          e.errorType() == IException::UserError ? IException::UserError : IException::IoError;
      throw IException(e, type, "Unable to write PVL to file [" + path + "]", TAVI_FILEINFO);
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
        stream << toEightBit(scope.format().formatEOL()).constData();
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


  namespace {
    //! The first text of the keyword outside ASCII (name, value, unit or comment), or none.
    QString textBeyondAscii(const PvlKeyword &keyword) {
      std::vector<QString> texts = {keyword.name()};
      for (int i = 0; i < keyword.size(); i++) {
        texts.push_back(keyword[i]);
        texts.push_back(keyword.unit(i));
      }
      for (int i = 0; i < keyword.comments(); i++) {
        texts.push_back(keyword.comment(i));
      }
      for (const QString &text : texts) {
        if (!isAsciiText(text)) {
          return text;
        }
      }
      return QString();
    }


    //! The first keyword of the container (its name keyword first) with text outside ASCII.
    const PvlKeyword *keywordBeyondAscii(const PvlContainer &container, QString &text) {
      text = textBeyondAscii(container.nameKeyword());
      if (!text.isNull()) {
        return &container.nameKeyword();
      }
      for (auto it = container.begin(); it != container.end(); ++it) {
        text = textBeyondAscii(*it);
        if (!text.isNull()) {
          return &*it;
        }
      }
      return nullptr;
    }


    const PvlKeyword *keywordBeyondAscii(const PvlObject &object, QString &text) {
      if (const PvlKeyword *found = keywordBeyondAscii(static_cast<const PvlContainer &>(object), text)) {
        return found;
      }
      for (int i = 0; i < object.groups(); i++) {
        if (const PvlKeyword *found = keywordBeyondAscii(object.group(i), text)) {
          return found;
        }
      }
      for (int i = 0; i < object.objects(); i++) {
        if (const PvlKeyword *found = keywordBeyondAscii(object.object(i), text)) {
          return found;
        }
      }
      return nullptr;
    }


    /**
     * Refuses, before anything is written, a label whose format holds ASCII
     * only when its text has more: a PDS label's readers take nothing else.
     */
    void checkTextFitsFormat(const Pvl &pvl, const std::string &written, PvlFormat &format) {
      const bool asciiBytes = std::all_of(written.begin(), written.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      });
      if (asciiBytes || format.holdsTextBeyondAscii()) {
        return;
      }
      QString text;
      const PvlKeyword *keyword = keywordBeyondAscii(pvl, text);
      const QString where = keyword ? "Keyword [" + keyword->name() + "] holds [" + text + "]"
                                    : QString("The label holds text");
      throw IException(IException::UserError,
                       where + ", which is not ASCII text; a PDS label holds ASCII text only",
                       TAVI_FILEINFO);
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
        text << toEightBit(pvl.comment(i)).constData() << eol;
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
      written += toEightBit(pvl.terminator()).constData();
    }
    checkTextFitsFormat(pvl, written, scope.format());
    os << written;
    return os;
  }
}
