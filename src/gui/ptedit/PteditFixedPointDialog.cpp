/*
 * Collects what the tool needs to create a ground point: an id, one of two point types and a set
 * of cube files. The constructor builds the form, the caller then fills the list with setFiles()
 * and runs the dialog, and the getters read the answers from the widgets.
 */
#include "PteditFixedPointDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "PteditFileList.h"
#include "PteditTool.h"

namespace Tavi {
  PteditFixedPointDialog::PteditFixedPointDialog(PteditTool *pteditTool, QString defaultPointId,
                                                 QWidget *parent)
      : QDialog(parent), m_pteditTool(pteditTool) {
    m_pointIdLabel = new QLabel("Point ID:", this);
    m_pointIdEdit = new QLineEdit(this);
    m_pointIdLabel->setBuddy(m_pointIdEdit);
    m_pointIdEdit->setText(defaultPointId);
    m_pointIdEdit->selectAll();
    // Connected after the default id is set, because enableOkButton() uses m_okButton, which is
    // made at the end of this constructor. The default alone therefore leaves OK disabled until
    // the text is edited.
    connect(m_pointIdEdit, &QLineEdit::textChanged, this, &PteditFixedPointDialog::enableOkButton);
    QHBoxLayout *idRow = new QHBoxLayout;
    idRow->addWidget(m_pointIdLabel);
    idRow->addWidget(m_pointIdEdit);

    QGroupBox *typeBox = new QGroupBox("Point Type", this);
    m_fixedButton = new QRadioButton("Fixed", typeBox);
    m_constrainedButton = new QRadioButton("Constrained", typeBox);
    // The two radio buttons share a parent, so checking one unchecks the other; with this one
    // checked from the start, isFixed() and isConstrained() are opposites.
    m_constrainedButton->setChecked(true);
    QVBoxLayout *typeLayout = new QVBoxLayout(typeBox);
    typeLayout->addWidget(m_fixedButton);
    typeLayout->addWidget(m_constrainedButton);

    QLabel *listLabel = new QLabel("Select Files:", this);
    m_fileList = PteditFileList::create(this);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(idRow);
    layout->addWidget(typeBox);
    layout->addWidget(listLabel);
    layout->addWidget(m_fileList);
    m_okButton = PteditFileList::addButtons(this, layout);
    m_okButton->setEnabled(false);

    setWindowTitle("Create Fixed or Constrained ControlPoint");
  }


  // Rows are added to those already there, so a second call would list the files twice.
  void PteditFixedPointDialog::setFiles(QStringList pointFiles) {
    PteditFileList::fill(m_fileList, *m_pteditTool->serialNumberList(), pointFiles);
  }


  QString PteditFixedPointDialog::pointId() const {
    return m_pointIdEdit->text();
  }


  bool PteditFixedPointDialog::isFixed() const {
    return m_fixedButton->isChecked();
  }


  bool PteditFixedPointDialog::isConstrained() const {
    return m_constrainedButton->isChecked();
  }


  QStringList PteditFixedPointDialog::selectedFiles() const {
    return PteditFileList::selected(m_fileList);
  }


  // Runs on each change of the id: clearing the field disables OK again, and typing the default id
  // back enables it.
  void PteditFixedPointDialog::enableOkButton(const QString &text) {
    m_okButton->setEnabled(!text.isEmpty());
  }
}
