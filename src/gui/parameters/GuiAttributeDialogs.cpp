/*
 * Pairs the button row with the modal call it ends: a button accepts or rejects the dialog, and
 * that result decides which text is handed back.
 */
#include "GuiAttributeDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace Tavi {
  QHBoxLayout *GuiAttributeDialogs::okCancelRow(QDialog *dialog) {
    auto *okButton = new QPushButton("Ok");
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *cancelButton = new QPushButton("Cancel");
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
  }


  int GuiAttributeDialogs::run(const QPointer<QDialog> &dialog,
                               const std::function<QString()> &read, const QString &current,
                               QString &edited) {
    const int result = dialog->exec();
    // The event loop inside exec() can outlive the dialog, so the guarded pointer is tested before
    // read(), which would otherwise reach into destroyed widgets.
    if (result == QDialog::Accepted && dialog) {
      edited = read();
      return 1;
    }
    edited = current;
    return 0;
  }
}
