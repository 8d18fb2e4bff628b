/*
 * Adds three radio buttons to a file dialog, so that the user picks what to write along with the
 * name. The constructor builds the buttons and fits them under whatever layout the base dialog
 * has. getSaveAsType reads the buttons themselves, so a choice made by setChecked, which emits no
 * clicked signal, counts too.
 */
#include "SaveAsDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace Tavi {
  SaveAsDialog::SaveAsDialog(QString title, QStringList &filterList, QDir &dir,
                             QWidget *parent)
      : FileDialog(title, filterList, dir, parent), mDir(&dir) {
    setFileMode(QFileDialog::AnyFile);

    // As the dialog's own labels, which it keeps whatever is typed or selected.
    if (pushButtons.size() > 0) setLabelText(QFileDialog::Accept, "&Save");
    if (pushButtons.size() > 1) setLabelText(QFileDialog::Reject, "Close");

    miSaveAsType = FullImage;

    QButtonGroup *group = new QButtonGroup(this);
    // The group keeps the choice exclusive even when the buttons have different parents, as in the
    // holder case below, where Qt's exclusion among siblings would not reach the first button.
    group->setExclusive(true);

    mFullImageCheckBox = new QRadioButton("Full &Image", this);
    mFullImageCheckBox->setWhatsThis("Save the entire Image");
    connect(mFullImageCheckBox, &QRadioButton::clicked, this, &SaveAsDialog::setFullImage);
    group->addButton(mFullImageCheckBox);

    mExportAsIsCheckBox = new QRadioButton("Export &As Is", this);
    mExportAsIsCheckBox->setWhatsThis("Save the Image As Viewed");
    connect(mExportAsIsCheckBox, &QRadioButton::clicked, this, &SaveAsDialog::setAsIs);
    group->addButton(mExportAsIsCheckBox);

    mExportFullResCheckBox = new QRadioButton("Export Full &Res", this);
    mExportFullResCheckBox->setWhatsThis("Save the Image As Viewed with Full Resoultion");
    connect(mExportFullResCheckBox, &QRadioButton::clicked, this,
            &SaveAsDialog::setFullResolution);
    group->addButton(mExportFullResCheckBox);

    mFullImageCheckBox->setChecked(true);

    QHBoxLayout *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignLeft);
    row->setSpacing(25);
    row->setContentsMargins(25, 11, 25, 11);
    row->addWidget(mExportAsIsCheckBox);
    row->addWidget(mExportFullResCheckBox);

    // New rows go below the existing ones: with a rowCount of 4 the full image button takes row 4
    // and the other two share row 5. A column span of -1 reaches the grid's right edge.
    if (QGridLayout *grid = qobject_cast<QGridLayout *>(layout())) {
      const int rowIndex = grid->rowCount();
      grid->addWidget(mFullImageCheckBox, rowIndex, 0, 1, -1);
      grid->addLayout(row, rowIndex + 1, 0, 1, -1);
    }
    else if (layout()) {
      layout()->addWidget(mFullImageCheckBox);
      // A plain QLayout takes widgets but has no addLayout, so the row needs a widget around it.
      QWidget *holder = new QWidget(this);
      holder->setLayout(row);
      layout()->addWidget(holder);
    }
  }


  SaveAsDialog::~SaveAsDialog() = default;


  int SaveAsDialog::getSaveAsType() {
    if (mExportAsIsCheckBox->isChecked()) return ExportAsIs;
    if (mExportFullResCheckBox->isChecked()) return ExportFullRes;
    return FullImage;
  }


  void SaveAsDialog::setFullImage(bool checked) {
    if (checked) miSaveAsType = FullImage;
  }


  void SaveAsDialog::setAsIs(bool checked) {
    if (checked) miSaveAsType = ExportAsIs;
  }


  void SaveAsDialog::setFullResolution(bool checked) {
    if (checked) miSaveAsType = ExportFullRes;
  }
}
