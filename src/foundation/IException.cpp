/*
 * Builds exceptions, joins them into a chain and renders that chain as plain text or as PVL
 * groups. The constructors that take a message fill the fields through initialise(), which ends by
 * storing the rendered text for what(); the ones that also take a caught exception then call
 * append(), which renders again. The chain is kept flat in m_previousExceptions, oldest entry
 * first, and both renderers write the exception itself and then walk the list backwards. Rendering
 * reads the ErrorFacility preferences, so building an exception depends on them too.
 */
#include "IException.h"

#include "Application.h"
#include "IString.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

#include <iostream>
#include <sstream>
#include <utility>

namespace Tavi {
  IException::IException() : m_errorType(UnclassifiedError), m_lineNumber(-1) {
    // With no type, message or file to show, the stored text comes out empty in either format.
    m_what = buildWhat();
  }

  IException::IException(ErrorType type, const QString &message, const char *fileName,
                         int lineNumber) {
    initialise(type, message, fileName, lineNumber);
  }

  IException::IException(ErrorType type, const std::string &message, const char *fileName,
                         int lineNumber) {
    initialise(type, fromEightBit(message), fileName, lineNumber);
  }

  IException::IException(ErrorType type, const char *message, const char *fileName,
                         int lineNumber) {
    initialise(type, fromEightBit(message), fileName, lineNumber);
  }

  IException::IException(const IException &caught, ErrorType type, const QString &message,
                         const char *fileName, int lineNumber)
      : IException(type, message, fileName, lineNumber) {
    // The delegated constructor has rendered this entry alone; append() adds the chain and renders
    // the whole again.
    append(caught);
  }

  IException::IException(const IException &caught, ErrorType type, const std::string &message,
                         const char *fileName, int lineNumber)
      : IException(type, message, fileName, lineNumber) {
    append(caught);
  }

  IException::IException(const IException &caught, ErrorType type, const char *message,
                         const char *fileName, int lineNumber)
      : IException(type, message, fileName, lineNumber) {
    append(caught);
  }

  // A copy keeps the rendering of the exception it copies; it is not rebuilt.
  IException::IException(const IException &other)
      : std::exception(other),
        m_what(other.m_what),
        m_errorType(other.m_errorType),
        m_message(other.m_message),
        m_fileName(other.m_fileName),
        m_lineNumber(other.m_lineNumber),
        m_previousExceptions(other.m_previousExceptions) {
  }

  IException &IException::operator=(const IException &other) {
    // The copy is made before anything changes, so a copy that throws leaves this object as it
    // was, and assigning an object to itself does no harm.
    IException copy(other);
    swap(copy);
    return *this;
  }

  IException::~IException() noexcept {
  }

  const char *IException::what() const noexcept {
    // The pointer lasts only until m_what changes, through append(), swap() or assignment, or
    // until the exception is destroyed.
    return m_what.c_str();
  }

  IException::ErrorType IException::errorType() const {
    return m_errorType;
  }

  QString IException::toString() const {
    return renderByPreference();
  }

  // ErrorFacility/FileLine other than "On" hides the source file and line;
  // without the keyword they are shown. A keyword without a value counts as
  // absent: reading it would raise an exception whose own rendering reads
  // it again, without end.
  QString IException::renderByPreference() const {
    const QString fileLine = errorFacilityValue("FileLine");
    return toString(fileLine.isNull() || fileLine.toUpper() == "ON");
  }

  QString IException::toString(bool includeFileInfo) const {
    // The PVL form takes no notice of includeFileInfo: its groups carry file and line whenever the
    // entry has them.
    if (errorFacilityValue("Format").toUpper() == "PVL") {
      return pvlText();
    }
    return plainText(includeFileInfo);
  }

  Pvl IException::toPvl() const {
    Pvl errors;
    // Newest first, as in the text rendering.
    appendErrorGroup(errors);
    for (auto earlier = m_previousExceptions.rbegin(); earlier != m_previousExceptions.rend();
         ++earlier) {
      earlier->appendErrorGroup(errors);
    }
    return errors;
  }

  QString IException::errorFacilityValue(const QString &keyword) {
    const Preference &preferences = Preference::Preferences();
    // Building an IException runs this function, so one raised here would lead back into it.
    // Group, keyword and value count are therefore tested before they are read.
    if (!preferences.hasGroup("ErrorFacility")) {
      return QString();
    }
    const PvlGroup &facility = preferences.findGroup("ErrorFacility");
    if (!facility.hasKeyword(keyword) || facility.findKeyword(keyword).size() == 0) {
      return QString();
    }
    // Present with an empty value is not the same as absent.
    const QString value = facility.findKeyword(keyword)[0];
    // A null result would read as absent in renderByPreference() and show file and line; the empty
    // but non-null string hides them.
    return value.isNull() ? QString("") : value;
  }

  QString IException::pvlText() const {
    Pvl errors = toPvl();
    if (errors.groups() == 0) {
      return QString();
    }
    std::ostringstream text;
    text << errors;
    return fromEightBit(text.str()).trimmed();
  }

  void IException::appendErrorGroup(Pvl &errors) const {
    // An entry that holds nothing adds no group, which is how toPvl() can return a Pvl without
    // groups.
    if (m_errorType == UnclassifiedError && m_message.isEmpty() && m_fileName.isEmpty()) {
      return;
    }

    PvlGroup error("Error");
    error += PvlKeyword("Program", Application::Name());
    // An unclassified entry has no Class, but Code is written for every group: a UserError gives
    // Class "USER ERROR" and Code 2.
    if (m_errorType != UnclassifiedError) {
      error += PvlKeyword("Class", errorTypeToString(m_errorType));
    }
    error += PvlKeyword("Code", QString::number(m_errorType));
    if (!m_message.isEmpty()) {
      QString message = m_message;
      if (message.endsWith('.')) {
        message.chop(1);
      }
      error += PvlKeyword("Message", message);
    }
    if (!m_fileName.isEmpty()) {
      error += PvlKeyword("File", m_fileName);
      if (m_lineNumber != -1) {
        error += PvlKeyword("Line", QString::number(m_lineNumber));
      }
    }
    errors.addGroup(error);
  }

  QString IException::plainText(bool includeFileInfo) const {
    QString text;
    // Newest first: this exception, then the ones it wraps from last to first.
    text += entryText(includeFileInfo);
    for (auto earlier = m_previousExceptions.rbegin(); earlier != m_previousExceptions.rend();
         ++earlier) {
      // An entry may render as nothing, so the line break is added only after text that does not
      // already end in one; this keeps blank lines out.
      if (!text.isEmpty() && !text.endsWith('\n')) {
        text += '\n';
      }
      text += earlier->entryText(includeFileInfo);
    }
    return text.trimmed();
  }

  void IException::print() const {
    writeToStandardError(toString());
  }

  void IException::print(bool includeFileInfo) const {
    writeToStandardError(toString(includeFileInfo));
  }

  void IException::append(const IException &other) {
    // Older entries go in before the exception that wraps them. Appending C, whose list is [A, B],
    // to an empty list gives [A, B, C], rendered after this exception as C, B, A.
    m_previousExceptions.insert(m_previousExceptions.end(), other.m_previousExceptions.begin(),
                                other.m_previousExceptions.end());
    m_previousExceptions.push_back(other);
    // The appended copy's own chain now lives in this one's list.
    m_previousExceptions.back().m_previousExceptions.clear();
    m_what = buildWhat();
  }

  void IException::swap(IException &other) {
    // The stored text moves with the fields it was made from, so nothing is rendered again.
    // Assignment relies on this function: a new member must be added here and in the copy
    // constructor, or assignment loses it.
    std::swap(m_what, other.m_what);
    std::swap(m_errorType, other.m_errorType);
    std::swap(m_message, other.m_message);
    std::swap(m_fileName, other.m_fileName);
    std::swap(m_lineNumber, other.m_lineNumber);
    std::swap(m_previousExceptions, other.m_previousExceptions);
  }

  IException::ErrorType IException::stringToErrorType(const QString &text) {
    // The match is exact and case-sensitive; "ERROR" and any unknown text give UnclassifiedError.
    if (text == "USER ERROR") {
      return UserError;
    }
    if (text == "PROGRAMMER ERROR") {
      return ProgrammerError;
    }
    if (text == "I/O ERROR") {
      return IoError;
    }
    return UnclassifiedError;
  }

  QString IException::errorTypeToString(ErrorType type) {
    switch (type) {
      case UnclassifiedError:
        return "ERROR";
      case UserError:
        return "USER ERROR";
      case ProgrammerError:
        return "PROGRAMMER ERROR";
      case IoError:
        return "I/O ERROR";
    }
    // Reached by a number outside the enumeration, such as 7; entryText() then writes "****".
    return QString();
  }

  IException IException::createStackTrace() {
    return IException();
  }

  void IException::initialise(ErrorType type, const QString &message, const char *fileName,
                              int lineNumber) {
    // The calling constructors leave the type and line number unset until here, and buildWhat()
    // reads the fields, so it must come last.
    m_errorType = type;
    m_message = message.trimmed();
    m_fileName = fromEightBit(fileName);
    m_lineNumber = lineNumber;
    deleteEmptyMemberStrings();
    m_what = buildWhat();
  }

  void IException::deleteEmptyMemberStrings() {
    if (m_message.isEmpty()) {
      m_message = QString();
    }
    if (m_fileName.isEmpty()) {
      m_fileName = QString();
    }
  }

  std::string IException::buildWhat() const {
    const QByteArray bytes = toEightBit(toString());
    // The explicit size keeps bytes that follow an embedded zero byte.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  QString IException::entryText(bool includeFileInfo) const {
    QString text;
    if (m_errorType != UnclassifiedError || !m_message.isEmpty()) {
      text += "**" + errorTypeToString(m_errorType) + "**";
    }

    bool wroteDetail = false;
    if (!m_message.isEmpty()) {
      QString message = m_message;
      if (message.endsWith('.')) {
        message.chop(1);
      }
      text += " " + message;
      wroteDetail = true;
    }

    if (includeFileInfo && !m_fileName.isEmpty()) {
      text += " in " + m_fileName;
      if (m_lineNumber != -1) {
        text += " at " + QString::number(m_lineNumber);
      }
      wroteDetail = true;
    }

    // A type standing alone gets no period.
    if (wroteDetail) {
      text += ".";
    }
    return text;
  }

  void IException::writeToStandardError(const QString &text) {
    // Without this an empty rendering would still print a blank line.
    if (text.isEmpty()) {
      return;
    }
    std::cerr << text << std::endl;
  }
}
