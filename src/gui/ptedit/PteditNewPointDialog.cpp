/*
 * Builds a form around one rule: OK stays disabled while the typed id is empty or already in the
 * control network. Each edit of the id reruns that check against the tool's network, so the tool
 * must outlive the dialog. The file list starts without entries from here; setFiles fills it, and
 * the id and the selected files are read back from the widgets.
 */
#include "PteditNewPointDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlNet.h"
#include "PteditFileList.h"
#include "PteditTool.h"

namespace Tavi {
  PteditNewPointDialog::PteditNewPointDialog(PteditTool *pteditTool, QString defaultPointId,
                                             QWidget *parent)
      : QDialog(parent), m_pteditTool(pteditTool) {
    m_pointIdLabel = new QLabel("Point ID:", this);
    m_pointIdEdit = new QLineEdit(this);
    m_pointIdLabel->setBuddy(m_pointIdEdit);
    connect(m_pointIdEdit, &QLineEdit::textChanged, this, &PteditNewPointDialog::enableOkButton);
    QHBoxLayout *idRow = new QHBoxLayout;
    idRow->addWidget(m_pointIdLabel);
    idRow->addWidget(m_pointIdEdit);

    QLabel *listLabel = new QLabel("Select Files:", this);
    m_fileList = PteditFileList::create(this);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(idRow);
    layout->addWidget(listLabel);
    layout->addWidget(m_fileList);
    m_okButton = PteditFileList::addButtons(this, layout);

    setWindowTitle("Create New ControlPoint");
    // Setting the text fires textChanged and so enableOkButton, which uses m_okButton, so this
    // must stay after addButtons has made the button. An empty default changes nothing and fires
    // no signal; the direct call below covers that case.
    m_pointIdEdit->setText(defaultPointId);
    m_pointIdEdit->selectAll();
    // The default id is checked once as it stands: a free one leaves OK enabled at once.
    enableOkButton(defaultPointId);
  }


  void PteditNewPointDialog::setFiles(QStringList pointFiles) {
    PteditFileList::fill(m_fileList, *m_pteditTool->serialNumberList(), pointFiles);
  }


  QString PteditNewPointDialog::pointId() const {
    return m_pointIdEdit->text();
  }


  QStringList PteditNewPointDialog::selectedFiles() const {
    return PteditFileList::selected(m_fileList);
  }


  void PteditNewPointDialog::enableOkButton(const QString &) {
    const QString id = m_pointIdEdit->text();
    m_okButton->setEnabled(!id.isEmpty() && !m_pteditTool->controlNet()->ContainsPoint(id));
  }
}
