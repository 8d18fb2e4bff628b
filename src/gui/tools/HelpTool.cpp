#include "HelpTool.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QToolBar>
#include <QWhatsThis>

#include "FileName.h"
#include "GuiServices.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  HelpTool::HelpTool(QWidget *parent) : Tool(parent) {
    p_whatsThis = new QAction(parent);
    p_whatsThis->setText("&What's This?");
    p_whatsThis->setIcon(QPixmap(toolIconDir() + "/contexthelp.png"));
    p_whatsThis->setToolTip("What's This");
    p_whatsThis->setWhatsThis("<b>Function:</b> Use this to get longer descriptions of button       "
                              "functions       <p><b>Shortcut:</b> Shift+F1</p>");
    p_whatsThis->setShortcut(Qt::SHIFT + Qt::Key_F1);
    connect(p_whatsThis, &QAction::triggered, this, &HelpTool::whatsThis);

    p_aboutProgram = new QAction(parent);
    p_aboutProgram->setText("About " + QApplication::applicationName());
    p_aboutProgram->setShortcut(Qt::CTRL + Qt::Key_H);
    connect(p_aboutProgram, &QAction::triggered, this, &HelpTool::aboutProgram);
  }


  QString HelpTool::menuName() const {
    return "&Help";
  }


  void HelpTool::addTo(QMenu *menu) {
    menu->addAction(p_whatsThis);
    menu->addAction(p_aboutProgram);
  }


  void HelpTool::addToPermanent(QToolBar *toolBar) {
    toolBar->addAction(p_whatsThis);
  }


  void HelpTool::whatsThis() {
    QWhatsThis::enterWhatsThisMode();
  }


  void HelpTool::aboutProgram() {
    const QString name = QApplication::applicationName();
    const QString document =
        FileName("$TAVIROOT/doc/Application/presentation/PrinterFriendly/" + name + "/" + name +
                 ".html")
            .expanded();
    const QString browser = Preference::Preferences()
                                .findGroup("UserInterface")
                                .findKeyword("GuiHelpBrowser")[0];
    const QString argument = "file:" + document;
    // The document's name goes to the browser as one argument, never through
    // a shell, so blanks or shell characters in the path stay what they are.
    // A launcher such as xdg-open starts whatever it finds and ends with a
    // status that says whether it found a browser: where none starts, or the
    // one started fails, the user is told where the page lies, to open it
    // another way; nothing of the program is at fault. What it wrote goes
    // into the box's details, not onto the terminal.
    QWidget *window = qobject_cast<QWidget *>(parent());
    GuiServices::startWatched(
        browser, QStringList(argument), this,
        [window, name, browser, argument, document](const GuiServices::ProgramEnd &end) {
          if (end.succeeded) return;
          QMessageBox box(QMessageBox::Information, "About " + name,
                          "Failed to execute [" + browser + " " + argument + "]" +
                              (end.reason.isEmpty() ? QString() : ": " + end.reason) +
                              "\n\nThe help page of " + name + " is " + document +
                              "; open it in a web browser, or name a browser in the "
                              "preference GuiHelpBrowser of the group UserInterface.",
                          QMessageBox::Ok, window);
          if (!end.output.isEmpty()) box.setDetailedText(end.output);
          box.exec();
        });
  }
}
