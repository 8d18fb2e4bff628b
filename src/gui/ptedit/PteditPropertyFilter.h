#ifndef PteditPropertyFilter_h
#define PteditPropertyFilter_h

#include <QList>
#include <QString>
#include <QStringList>

#include "PteditFilter.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace Tavi {
  /**
   * The panel the navigator's point-property and measure-property filters
   * share: on the left a checkable group of type boxes, on the right the
   * checkable groups of the ignore status and of the edit lock status, each
   * with its two choices. A group that is not ticked lets everything pass.
   */
  class PteditPropertyFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPropertyFilter(PteditNavTool *navTool, QWidget *parent, const QString &typeTitle,
                           const QStringList &typeNames);

    protected:
      //! What the panel asks for, read once before a filter pass.
      struct Choices {
        bool byType;
        bool byIgnore;
        bool byLock;
        bool ignored;
        bool notIgnored;
        bool locked;
        bool notLocked;
      };

      //! The type boxes, in the order of their type numbers.
      QList<QCheckBox *> typeBoxes() const;
      //! Whether there are points, a group was chosen and a type group holds a ticked type;
      //! else the message.
      bool readyToFilter(const QString &noGroupTitle, const QString &noGroupText,
                         const QString &noTypeText);
      //! The groups ticked and the choices made in them.
      Choices choices() const;

      QGroupBox *m_typeGroup;
      QGroupBox *m_ignoreGroup;
      QRadioButton *m_ignoredButton;
      QRadioButton *m_notIgnoredButton;
      QGroupBox *m_lockGroup;
      QRadioButton *m_lockedButton;
      QRadioButton *m_notLockedButton;

    private:
      QList<QCheckBox *> m_typeBoxes;
  };
}

#endif
