/*
 * Puts a label, a file list and buttons in a dialog whose list is made, filled and read by the
 * PteditFileList helpers. The constructor hands the list no cubes, so setFiles has to run before
 * selectedFiles can return a useful choice.
 */
#include "PteditNewMeasureDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlPoint.h"
#include "PteditFileList.h"
#include "PteditTool.h"

namespace Tavi {
  PteditNewMeasureDialog::PteditNewMeasureDialog(PteditTool *pteditTool, QWidget *parent)
      : QDialog(parent), m_pteditTool(pteditTool) {
    QLabel *listLabel = new QLabel("Select Files:", this);
    m_fileList = PteditFileList::create(this);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_fileList);
    // Always enabled: accepting no file simply adds no measure.
    m_okButton = PteditFileList::addButtons(this, layout);

    setWindowTitle("Add Measures to ControlPoint");
  }


  void PteditNewMeasureDialog::setFiles(ControlPoint point, QStringList pointFiles) {
    // The tool's serial number list is fetched and dereferenced on each call, so it must exist by
    // now. The point is this call's own copy: its address is good only until setFiles returns and
    // must not be kept.
    PteditFileList::fill(m_fileList, *m_pteditTool->serialNumberList(), pointFiles, &point);
  }


  QStringList PteditNewMeasureDialog::selectedFiles() const {
    return PteditFileList::selected(m_fileList);
  }


  void PteditNewMeasureDialog::enableOkButton(const QString &text) {
    m_okButton->setEnabled(!text.isEmpty());
  }
}
