#ifndef ViewChoice_h
#define ViewChoice_h

#include <QList>
#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * The question the view work orders ask before they show data: which of
   * the open views of one kind, or a new one.
   */
  class ViewChoice {
    public:
      /**
       * The index of the chosen view among the titles, the new view being
       * the index one past the last title. Asked only when views are open
       * (the new view preselected); accepted tells whether the user confirmed.
       */
      static int ask(const QStringList &viewTitles, const QString &newViewText,
                     const QString &title, const QString &label, bool *accepted);

      //! The view at the index, a new one for the index one past the last, or null.
      template <typename View, typename Create>
      static View *viewAt(const QList<View *> &views, int index, Create create) {
        if (index == views.count()) {
          return create();
        }
        return index >= 0 && index < views.count() ? views[index] : nullptr;
      }
  };
}

#endif
