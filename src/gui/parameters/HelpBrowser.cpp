/*
 * Starts the preferred browser with a single argument and hands GuiServices a callback for the
 * moment the program ends. A successful end stays silent; any other opens a modal information box
 * above the window derived from the context.
 */
#include "HelpBrowser.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "GuiServices.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  void HelpBrowser::show(const QString &argument, const QString &title, const QString &page,
                         QObject *context) {
    const QString browser = Preference::Preferences()
                                .findGroup("UserInterface")
                                .findKeyword("GuiHelpBrowser")[0];
    QWidget *window = qobject_cast<QWidget *>(context);
    if (!window && context) window = qobject_cast<QWidget *>(context->parent());
    // The context's parent widget is not tied to the watch as the context is.
    const QPointer<QWidget> owner(window);
    // The callback can run long after show() has returned, so it holds its own copies of the
    // strings. The guarded owner reads as null once the window is gone, and the box then opens
    // without a parent.
    GuiServices::startWatched(
        browser, QStringList(argument), context,
        [owner, title, page, browser, argument](const GuiServices::ProgramEnd &end) {
          if (end.succeeded) return;
          QMessageBox box(QMessageBox::Information, title,
                          "Failed to execute [" + browser + " " + argument + "]" +
                              (end.reason.isEmpty() ? QString() : ": " + end.reason) + "\n\n" +
                              page +
                              "; open it in a web browser, or name a browser in the "
                              "preference GuiHelpBrowser of the group UserInterface.",
                          QMessageBox::Ok, owner.data());
          if (!end.output.isEmpty()) box.setDetailedText(end.output);
          box.exec();
        });
  }
}
