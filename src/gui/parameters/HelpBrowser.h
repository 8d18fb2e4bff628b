#ifndef HelpBrowser_h
#define HelpBrowser_h

#include <QString>

class QObject;

namespace Tavi {
  /**
   * The browser that the preference GuiHelpBrowser of the group
   * UserInterface names, by which the windows show what they do not show
   * themselves: help pages, the home page, web links in a build without a
   * web view. The page reaches it as its one argument, never through a
   * shell, and it is watched from the event loop without holding the window
   * (GuiServices::startWatched): a launcher such as xdg-open starts whatever
   * it finds and ends with a status that says whether it found a browser.
   * Where none can start, or the one started ends with a failure, an
   * information box says where the page is, to be opened another way;
   * nothing of the program is at fault. What the browser wrote goes into
   * the box's details, never onto the terminal.
   */
  class HelpBrowser {
    public:
      /**
       * Starts the browser on the argument. The box, where one is needed, has
       * the title given and ends with the sentence that names the page ("The
       * help page of cubescope is ..."). Watch and box belong to the context:
       * the box's parent is the context when it is a widget, else its parent
       * widget; a context gone first hears nothing, and the browser runs on.
       * Without the preference the lookup's own error is raised.
       */
      static void show(const QString &argument, const QString &title, const QString &page,
                       QObject *context);
  };
}

#endif
