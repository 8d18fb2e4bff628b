#ifndef ListEntryReading_h
#define ListEntryReading_h

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QXmlAttributes>

#include "IException.h"
#include "UnreadList.h"

namespace Tavi {
  class XmlStackedHandler;

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * How a list's handler reads the list entries of one kind in project.xml
   * ("imageList", "controlList"): a list whose folder name is refused or
   * whose own file does not read stays out of the project whole, and its
   * entry is kept as it was read (UnreadList) with the first failure; the
   * lists read before it stay. One entry is read at a time, inside one
   * handler, on the thread that reads the project.
   */
  class ListEntryReading {
    public:
      explicit ListEntryReading(const QString &element);

      //! An entry starts: its attributes are kept until it ends.
      void start(const QXmlAttributes &attributes);
      //! Runs a step of the entry's reading unless one failed; a failure is kept for end().
      void attempt(const std::function<void()> &step);
      //! Whether a step of the entry being read failed.
      bool failed() const;
      //! The entry ends: after a failure the members read are dropped and the entry is kept.
      void end(const std::function<void()> &dropMembers);
      //! The entries kept so far, in the order read.
      QList<UnreadList> unreadLists() const;

      /**
       * Reads a list's own file (images.xml, controlNetworks.xml) below the
       * project's root through the handler, on a reader of its own. A file
       * that does not parse is an I/O error of the failure text, naming the
       * file, with where and why beneath.
       */
      static void readListFile(const QString &projectRoot, const QString &path,
                               XmlStackedHandler &handler, const QString &failure);

    private:
      QString m_element;
      QXmlAttributes m_attributes;
      std::unique_ptr<IException> m_failure;
      QList<UnreadList> m_unreadLists;
  };

  QT_WARNING_POP
}

#endif
