/*
 * Switches a status bar between a quiet and a warning state, with one of two icon buttons visible
 * at a time. Showing a warning sets the flag, swaps the icons and fills both the status bar and
 * the dialog's text; resetting undoes the flag, icons and message and hides the dialog. The flag
 * and the remembered message together let checkMessage() put back a warning that another message
 * has replaced.
 */
#include "WarningWidget.h"

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>

#include "FileName.h"

namespace Tavi {
  namespace {
    //! One of the two status-bar buttons, placed left of the permanent widgets there.
    QPushButton *statusButton(QStatusBar *statusBar, bool flat, const QString &icon,
                              const QString &tip) {
      QPushButton *button = new QPushButton(statusBar);
      button->setFixedSize(22, 22);
      button->setFlat(flat);
      button->setIconSize(QSize(15, 15));
      button->setIcon(QIcon(icon));
      button->setToolTip(tip);
      statusBar->insertPermanentWidget(0, button);
      return button;
    }
  }


  WarningWidget::WarningWidget(QStatusBar *statusBar) : QObject(statusBar), m_statusBar(statusBar) {
    const QString iconDir = FileName("$base/icons").expanded();

    m_noWarningButton =
        statusButton(statusBar, true, iconDir + "/cubescope_NoWarning.png", "No Warning");
    m_noWarningButton->setVisible(true);

    statusBar->showMessage("Ready");
    m_message = "Ready";
    m_warningShown = false;

    m_warningDialog = new QDialog(statusBar);
    m_warningDialog->setWindowTitle("Warning");
    m_warningDialog->setSizeGripEnabled(true);
    m_textEdit = new QTextEdit(m_warningDialog);
    m_textEdit->setReadOnly(true);
    QFont font("Helvetica");
    font.setPointSize(11);
    m_textEdit->setFont(font);
    QPushButton *ok = new QPushButton("Ok", m_warningDialog);
    ok->setShortcut(Qt::Key_Enter);
    // Ok ends the warning as well as hiding the dialog; closing the dialog in another way leaves
    // the warning icon and flag as they are.
    connect(ok, &QPushButton::clicked, this, &WarningWidget::resetWarning);
    QGridLayout *layout = new QGridLayout(m_warningDialog);
    layout->addWidget(m_textEdit, 0, 0, 1, 3);
    layout->addWidget(ok, 1, 1);

    m_warningButton = statusButton(statusBar, false, iconDir + "/cubescope_Warning.png", "Warning");
    m_warningButton->setVisible(false);
    connect(m_warningButton, &QPushButton::clicked, m_warningDialog, &QDialog::show);

    m_warningDialog->resize(800, 250);
    m_textEdit->setBaseSize(750, 200);
  }


  WarningWidget::~WarningWidget() = default;


  void WarningWidget::viewWarningWidgetIcon(std::string &message, const std::string &details) {
    m_warningShown = true;
    m_warningButton->setVisible(true);
    m_noWarningButton->setVisible(false);
    const std::string text = "**PROGRAMMER ERROR** " + message;
    // Holds the prefix and message without the details; this is the text checkMessage() compares
    // with and puts back.
    m_message = QString::fromStdString(text);
    setWarningText(text + "<br>" + details);
  }


  void WarningWidget::setWarningText(std::string text) {
    const size_t open = text.find('[');
    if (open != std::string::npos) {
      const size_t close = text.find(']', open + 1);
      if (close != std::string::npos) {
        // The later insertion comes first so that the earlier position stays right. In "bad [x]"
        // the brackets are at 4 and 6: the closing tag goes in at 6, then the opening one at 5, so
        // only x turns red. Just the first pair is coloured, and an unclosed bracket leaves the
        // text as it was.
        text.insert(close, "</font>");
        text.insert(open + 1, "<font color=#ff0000>");
      }
    }
    const QString shown = QString::fromStdString(text);
    m_statusBar->showMessage(shown);
    m_textEdit->setText(shown);
  }


  void WarningWidget::resetWarning() {
    // Without a warning the status bar may hold another message, which must not be overwritten by
    // "Ready".
    if (!m_warningShown) return;
    m_warningButton->setVisible(false);
    m_noWarningButton->setVisible(true);
    m_warningDialog->hide();
    m_warningShown = false;
    m_statusBar->showMessage("Ready");
    m_message = "Ready";
  }


  void WarningWidget::checkMessage() {
    if (m_warningShown && !m_message.isEmpty() && m_statusBar->currentMessage() != m_message) {
      m_statusBar->showMessage(m_message);
    }
  }
}
