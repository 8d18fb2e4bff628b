/*
 * Builds the form that asks what to delete from a control point, while the deleting itself is left
 * to the code that runs it. The constructor calls setupUi, which creates the widgets and ends in
 * retranslateUi for their texts, and only then connects the two buttons, since they do not exist
 * earlier. The buttons merely end the dialog with accept or reject, so the choice is read
 * afterwards from the public check box and list.
 */
#include "MatchToolDeletePointDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {
  void MatchToolDeletePointDialog::setupUi(QDialog *dialog) {
    // A name the dialog already has is kept; only a nameless one gets this default.
    if (dialog->objectName().isEmpty()) {
      dialog->setObjectName("MatchToolDeletePointDialog");
    }
    dialog->resize(278, 374);
    dialog->setModal(true);

    // Constructed on the dialog, this becomes its top-level layout. The row layouts are made
    // without a parent and get one when addLayout takes them, so nothing here has to be deleted by
    // hand.
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    vboxLayout->setObjectName("vboxLayout");

    hboxLayout = new QHBoxLayout();
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName("hboxLayout");
    pointIdLabel = new QLabel(dialog);
    pointIdLabel->setObjectName("pointIdLabel");
    hboxLayout->addWidget(pointIdLabel);
    pointIdValue = new QLineEdit(dialog);
    pointIdValue->setObjectName("pointIdValue");
    // Blocks typing only: the id can still be set with setText and copied by the user.
    pointIdValue->setReadOnly(true);
    hboxLayout->addWidget(pointIdValue);
    vboxLayout->addLayout(hboxLayout);

    deleteAllCheckBox = new QCheckBox(dialog);
    deleteAllCheckBox->setObjectName("deleteAllCheckBox");
    vboxLayout->addWidget(deleteAllCheckBox);

    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setSpacing(6);
    hboxLayout1->setContentsMargins(0, 0, 0, 0);
    hboxLayout1->setObjectName("hboxLayout1");
    orLabel = new QLabel(dialog);
    orLabel->setObjectName("orLabel");
    orLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    hboxLayout1->addWidget(orLabel);
    // The spacer takes up the row's spare width and so keeps "Or" at the left; the layout owns it.
    hboxLayout1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout1);

    imageLabel = new QLabel(dialog);
    imageLabel->setObjectName("imageLabel");
    vboxLayout->addWidget(imageLabel);

    fileList = new QListWidget(dialog);
    fileList->setObjectName("fileList");
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vboxLayout->addWidget(fileList);

    hboxLayout2 = new QHBoxLayout();
    hboxLayout2->setSpacing(6);
    hboxLayout2->setContentsMargins(0, 0, 0, 0);
    hboxLayout2->setObjectName("hboxLayout2");
    hboxLayout2->addItem(new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    okButton = new QPushButton(dialog);
    okButton->setObjectName("okButton");
    hboxLayout2->addWidget(okButton);
    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName("cancelButton");
    hboxLayout2->addWidget(cancelButton);
    vboxLayout->addLayout(hboxLayout2);

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from front to back. The order differs from the one on screen: the list comes before the
    // check box that stands above it.
    QWidget::setTabOrder(pointIdValue, fileList);
    QWidget::setTabOrder(fileList, deleteAllCheckBox);
    QWidget::setTabOrder(deleteAllCheckBox, okButton);
    QWidget::setTabOrder(okButton, cancelButton);

    // Must come after all the widgets are created, as it dereferences them.
    retranslateUi(dialog);
  }


  // Sets fixed texts only, so a repeated call, say after a change of language, leaves the id and
  // the listed images alone.
  void MatchToolDeletePointDialog::retranslateUi(QDialog *dialog) {
    dialog->setWindowTitle(QDialog::tr("Delete ControlPoint"));
    pointIdLabel->setText(QDialog::tr("ControlPoint ID:"));
    deleteAllCheckBox->setText(QDialog::tr("Delete ControlPoint"));
    orLabel->setText(QDialog::tr("Or"));
    imageLabel->setText(QDialog::tr("Select images to remove from ControlPoint"));
    okButton->setText(QDialog::tr("OK"));
    cancelButton->setText(QDialog::tr("Cancel"));
  }
}


MatchToolDeletePointDialog::MatchToolDeletePointDialog(QWidget *parent) : QDialog(parent) {
  setupUi(this);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}
