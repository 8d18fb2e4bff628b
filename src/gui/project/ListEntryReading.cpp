#include "ListEntryReading.h"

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
    dropMembers();
    m_unreadLists.append(UnreadList(m_element, m_attributes, *m_failure));
    m_failure.reset();
  }


  QList<UnreadList> ListEntryReading::unreadLists() const {
    return m_unreadLists;
  }

  QT_WARNING_POP
}
