#include "BrowseDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace Tavi {
  BrowseDialog::BrowseDialog(QString title, QStringList &filterList, QDir &dir,
                             QWidget *parent)
      : FileDialog(title, filterList, dir, parent) {
    // The mode first: a new mode gives the accept button its standard text again.
    setFileMode(QFileDialog::ExistingFile);
    pushButtons = findPushButtons();
    if (!pushButtons.isEmpty()) {
      // Set as the dialog's own label, which it then keeps whatever is selected.
      setLabelText(QFileDialog::Accept, "View");
      pushButtons[0]->disconnect();
      connect(pushButtons[0], &QPushButton::pressed, this, &BrowseDialog::displayCube);
    }
    if (pushButtons.size() > 1) {
      // It keeps the cancel connection it was given while it read "Cancel".
      setLabelText(QFileDialog::Reject, "Close");
    }
  }


  void BrowseDialog::displayCube() {
    rememberDirectory();
    const QStringList names = selectedFiles();
    if (!names.isEmpty() && !names.first().isEmpty()) {
      emit fileSelected(names.first());
    }
    else {
      QMessageBox::warning(this, "File Not Found",
                           tr("\nFile not found.\nPlease verify the correct file name was given"),
                           QMessageBox::Ok);
    }
  }


  void BrowseDialog::done(int) {
    displayCube();
  }
}
