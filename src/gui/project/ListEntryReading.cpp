/*
 * Keeps the first failure met while one list entry is read, so that end() can turn that entry into
 * an UnreadList. An entry passes through start(), its attempt() steps and end(), which clears the
 * failure and so lets the next entry begin. readListFile() holds no such state and raises its
 * errors to its caller.
 */
#include "ListEntryReading.h"

#include <QFile>

#include "Project.h"
#include "XmlParseFailure.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  ListEntryReading::ListEntryReading(const QString &element) : m_element(element) {
  }


  void ListEntryReading::start(const QXmlAttributes &attributes) {
    m_attributes = attributes;
  }


  void ListEntryReading::attempt(const std::function<void()> &step) {
    if (m_failure) {
      return;
    }
    // Only an IException is kept; an exception of another type passes through to the caller.
    try {
      step();
    }
    catch (IException &e) {
      m_failure = std::make_unique<IException>(e);
    }
  }


  bool ListEntryReading::failed() const {
    return m_failure != nullptr;
  }


  void ListEntryReading::end(const std::function<void()> &dropMembers) {
    if (!m_failure) {
      return;
    }
    // The members go first: should dropMembers raise, the failure is still set and no entry is
    // recorded.
    dropMembers();
    m_unreadLists.append(UnreadList(m_element, m_attributes, *m_failure));
    m_failure.reset();
  }


  QList<UnreadList> ListEntryReading::unreadLists() const {
    return m_unreadLists;
  }


  void ListEntryReading::readListFile(const QString &projectRoot, const QString &path,
                                      XmlStackedHandler &handler, const QString &failure) {
    QFile file;
    Project::openForReading(file, projectRoot, path);
    XmlStackedHandlerReader reader;
    reader.setDocumentName(path);
    reader.pushContentHandler(&handler);
    XmlParseFailure parseFailure(path);
    reader.setErrorHandler(&parseFailure);
    QXmlInputSource source(&file);
    if (!reader.parse(source)) {
      throw IException(parseFailure.reason(), IException::IoError, failure, TAVI_FILEINFO);
    }
  }

  QT_WARNING_POP
}
