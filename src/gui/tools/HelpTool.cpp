/*
 * Puts two actions into the viewer's menus: one switches Qt into What's This mode, the other opens
 * the running application's own help page. The constructor builds both actions and connects them
 * to the slots below, so addTo and addToPermanent only place what already exists, and one action
 * can sit in the menu and on the bar at once.
 */
#include "HelpTool.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QWhatsThis>

#include "FileName.h"
#include "HelpBrowser.h"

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
    // The application's name picks both the folder and the page: a program named demo gets
    // PrinterFriendly/demo/demo.html, below the directory that expanded() puts in place of
    // $TAVIROOT.
    const QString name = QApplication::applicationName();
    const QString document =
        FileName("$TAVIROOT/doc/Application/presentation/PrinterFriendly/" + name + "/" + name +
                 ".html")
            .expanded();
    HelpBrowser::show("file:" + document, "About " + name,
                      "The help page of " + name + " is " + document, this);
  }
}
