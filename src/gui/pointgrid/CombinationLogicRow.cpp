/*
 * Builds the label and the two radio buttons of a logic row and registers the buttons with the
 * caller's group.
 */
#include "CombinationLogicRow.h"

#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace Tavi {
  namespace ZeruRir {
    QWidget *CombinationLogicRow::create(const QString &labelText, int labelPointSize,
                                         const QString &andText, const QString &orText,
                                         QButtonGroup *group) {
      QLabel *logicTypeLabel = new QLabel(labelText);
      logicTypeLabel->setFont(QFont("SansSerif", labelPointSize));
      const QFont logicTypeButtonFont("SansSerif", 12, QFont::Bold);
      QRadioButton *andButton = new QRadioButton(andText);
      andButton->setFont(logicTypeButtonFont);
      QRadioButton *orButton = new QRadioButton(orText);
      orButton->setFont(logicTypeButtonFont);
      // The ids carry the meaning: FilterGroup reads 0 as "and" and 1 as "or", so they must not be
      // swapped.
      group->addButton(andButton, 0);
      group->addButton(orButton, 1);

      QHBoxLayout *logicLayout = new QHBoxLayout;
      logicLayout->addStretch();
      logicLayout->addWidget(logicTypeLabel);
      logicLayout->addWidget(andButton);
      logicLayout->addWidget(orButton);
      logicLayout->addStretch();
      QWidget *logicWidget = new QWidget;
      // Setting the layout makes the label and buttons children of the row, so they are deleted
      // with it; the group does not own them.
      logicWidget->setLayout(logicLayout);
      return logicWidget;
    }
  }
}
