#ifndef UnreadList_h
#define UnreadList_h

#include <QList>
#include <QPair>
#include <QString>
#include <QXmlAttributes>

#include "IException.h"

class QXmlStreamWriter;

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * The entry of project.xml of a list that an open could not read (its
   * list file missing, cut short, nested too deep or a link, a member that
   * does not read): the list's element as it was read, with every
   * attribute, and why the list could not be read. The project keeps it
   * in place of the list, so that a save in place writes the entry back as
   * it was and the list's folder, which nothing touches, opens again once
   * it is mended; none of the list's members reaches the project.
   */
  class UnreadList {
    public:
      //! The list element of that name ("imageList", "controlList") and attributes, and the error.
      UnreadList(const QString &element, const QXmlAttributes &attributes, const IException &reason);

      QString element() const;
      //! The list's name as the entry gives it, or its folder when it gives no name.
      QString name() const;
      const IException &reason() const;

      //! Writes the element as it was read.
      void save(QXmlStreamWriter &stream) const;

    private:
      QString m_element;
      QList<QPair<QString, QString>> m_attributes;
      IException m_reason;
  };

  QT_WARNING_POP
}

#endif
