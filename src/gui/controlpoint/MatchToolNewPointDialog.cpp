/*
 * Collects the id of a new control point and shows which cubes have a measure so far, while the
 * measures themselves are made elsewhere. The constructor builds the window and shows it at once;
 * setFiles then fills the list and highlightFile marks entries in it, so the files have to be set
 * first. The end is announced by one of two signals, after which pointId still gives the text as
 * long as the dialog exists.
 */
#include "MatchToolNewPointDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlNet.h"

namespace Tavi {
  // The network is consulted during construction only and no reference to it is kept.
  MatchToolNewPointDialog::MatchToolNewPointDialog(const ControlNet &net, QString defaultPointId,
                                                   QWidget *parent)
      : QDialog(parent) {
    QLabel *pointIdLabel = new QLabel("Point ID:", this);
    m_pointIdEdit = new QLineEdit(defaultPointId, this);
    pointIdLabel->setBuddy(m_pointIdEdit);
    m_pointIdEdit->selectAll();
    connect(m_pointIdEdit, &QLineEdit::textChanged, this,
            &MatchToolNewPointDialog::enableDoneButton);

    QLabel *listLabel = new QLabel(
        "Displayed Cubes / Selected measures:  \nRight click on the cube viewport to select "
        "approximate measure location.\nCubes will be highlighted below as you select measure "
        "locations.",
        this);
    m_fileList = new QListWidget(this);
    m_fileList->setSelectionMode(QAbstractItemView::NoSelection);

    m_doneButton = new QPushButton("Done selecting measures", this);
    m_doneButton->setToolTip("All measures have been selected.  Load the new point into the "
                             "control point editor for refinement.");
    m_doneButton->setWhatsThis("You have right-clicked on all cube viewports you want to "
                               "create as a control measure.  The new point will be loaded "
                               "into the control point editor for refinement.");
    // The default id went in through the line edit's constructor, before textChanged was
    // connected, so the button's first state is worked out here: an empty id, or one the network
    // already holds, starts it disabled.
    m_doneButton->setEnabled(!defaultPointId.isEmpty() && !net.ContainsPoint(defaultPointId));
    // Slots run in the order of their connection, so the dialog is already hidden with its result
    // set when measuresFinished goes out. The cancel button follows the same order.
    connect(m_doneButton, &QPushButton::clicked, this, &MatchToolNewPointDialog::accept);
    connect(m_doneButton, &QPushButton::clicked, this, &MatchToolNewPointDialog::measuresFinished);

    QPushButton *cancelButton = new QPushButton("Cancel", this);
    cancelButton->setToolTip("Cancel without creating a new point.");
    connect(cancelButton, &QPushButton::clicked, this, &MatchToolNewPointDialog::reject);
    connect(cancelButton, &QPushButton::clicked, this, &MatchToolNewPointDialog::newPointCanceled);

    QHBoxLayout *idRow = new QHBoxLayout;
    idRow->addWidget(pointIdLabel);
    idRow->addWidget(m_pointIdEdit);
    QHBoxLayout *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_doneButton);
    buttonRow->addWidget(cancelButton);
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(idRow);
    layout->addWidget(listLabel);
    layout->addWidget(m_fileList);
    layout->addLayout(buttonRow);

    setWindowTitle("Create New ControlPoint");
    show();
  }


  QString MatchToolNewPointDialog::pointId() const {
    return m_pointIdEdit->text();
  }


  // Appends to the list, so a second call adds entries instead of replacing the earlier ones.
  void MatchToolNewPointDialog::setFiles(QStringList files) {
    m_fileList->addItems(files);
  }


  // The whole name has to match, not a part of it; a name that is not listed changes nothing.
  void MatchToolNewPointDialog::highlightFile(QString file) {
    const QList<QListWidgetItem *> found = m_fileList->findItems(file, Qt::MatchFixedString);
    if (found.isEmpty()) return;
    // Selection is allowed for the moment of selecting only, so that the
    // user cannot change the highlights.
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // In extended mode this adds to the selection instead of replacing it: after calls for the
    // first and the third entry, both are highlighted.
    found.first()->setSelected(true);
    m_fileList->setSelectionMode(QAbstractItemView::NoSelection);
  }


  void MatchToolNewPointDialog::enableDoneButton(const QString &text) {
    m_doneButton->setEnabled(!text.isEmpty());
  }
}
