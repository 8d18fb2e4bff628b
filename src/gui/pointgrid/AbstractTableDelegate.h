#ifndef AbstractTableDelegate_h
#define AbstractTableDelegate_h

#include <QObject>
#include <QString>

class QWidget;

namespace Tavi {
  namespace ZeruRir {
    class AbstractTreeItem;
    class TableColumn;

    /**
     * The editor factory of one network editor table: it makes the widget
     * that edits a cell of a column, fills it from the row's item (or with
     * the text the user began to type), and writes its value back into the
     * item once the user confirmed a risky change. GUI thread only.
     */
    class AbstractTableDelegate : public QObject {
      public:
        AbstractTableDelegate();
        ~AbstractTableDelegate() override;

        //! A new editor without parent; the caller owns it.
        virtual QWidget *getWidget(TableColumn const *column) const = 0;
        virtual void readData(QWidget *widget, AbstractTreeItem *row,
                              TableColumn const *column) const = 0;
        virtual void readData(QWidget *widget, AbstractTreeItem *row, TableColumn const *column,
                              QString newData) const = 0;
        virtual void saveData(QWidget *widget, AbstractTreeItem *row,
                              TableColumn const *column) const = 0;

      protected:
        //! The combo box's current text or the line edit's text.
        static QString editorText(QWidget *widget);
        //! Writes the value unless the question is declined ("Change cell?", Yes or No).
        static void confirmAndSave(AbstractTreeItem *row, TableColumn const *column,
                                   const QString &value, const QString &question);
        /**
         * For a typed start: selects the first entry whose text begins with
         * the typed text, case ignored; none matching keeps the selection.
         */
        static void selectByPrefix(QWidget *widget, const QString &newData);
    };
  }
}

#endif
