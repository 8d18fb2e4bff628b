/*
 * Drives a table's content widget with synthetic Qt events, so that tests act through the same
 * event handlers as a user. Cell lookups turn a screen row and column title into a viewport
 * position; mouse events go to the viewport, while keys go to an open editor or the content
 * itself. Events are sent synchronously, so their effects can be checked as soon as a call
 * returns.
 */
#ifndef EditorWindows_h
#define EditorWindows_h

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>

#include "TableColumn.h"
#include "TableColumnList.h"

namespace Tavi {
  namespace Testing {
    /**
     * Clicks, keys and cell geometry for a table's content as a user meets
     * them: a cell is addressed by its screen row and by the title of its
     * column (the row-number column has the empty title).
     */
    class TableDriver {
      public:
        TableDriver(QAbstractScrollArea *content, ZeruRir::TableColumnList *columns)
            : m_content(content), m_columns(columns) {}

        // Has to agree with the row height the content draws with, or clicks land in another row.
        // With a font height of 15 a row is 22 high, and row 2 has its middle at 2 * 22 + 11 = 55.
        int rowHeight() const { return QFontMetrics(m_content->font()).height() + 7; }

        QPoint cell(int row, const QString &title) const {
          ZeruRir::TableColumnList visible = m_columns->getVisibleColumns();
          for (int i = 0; i < visible.size(); i++) {
            if (visible[i]->getTitle() == title) {
              const QPair<int, int> range = m_columns->getVisibleXRange(i);
              // Column ranges do not include scrolling: a range of 100 to 200 scrolled by 30 gives
              // x = 150 - 30 = 120.
              const int h = m_content->horizontalScrollBar()->value();
              return QPoint((range.first + range.second) / 2 - h,
                            row * rowHeight() + rowHeight() / 2);
            }
          }
          // No visible column has this title; the position lies outside the viewport.
          return QPoint(-1, -1);
        }

        void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   Qt::MouseButton button = Qt::LeftButton) {
          // The last button argument is the set still held down, which is empty once the button is
          // released.
          QMouseEvent event(type, at, m_content->viewport()->mapToGlobal(at), button,
                            type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
          QApplication::sendEvent(m_content->viewport(), &event);
        }

        void click(int row, const QString &title, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
          mouse(QEvent::MouseButtonPress, cell(row, title), modifiers);
          mouse(QEvent::MouseButtonRelease, cell(row, title), modifiers);
        }

        // Follows Qt's order for a double click: press, release, double click, release.
        void doubleClick(int row, const QString &title) {
          click(row, title);
          mouse(QEvent::MouseButtonDblClick, cell(row, title));
          mouse(QEvent::MouseButtonRelease, cell(row, title));
        }

        //! A key to the editor open over a cell, else to the content.
        void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 const QString &text = QString()) {
          // Looked up anew for each key, so once a typed character opens an editor, the following
          // ones go to it.
          QWidget *target = m_content;
          for (QWidget *child : m_content->viewport()->findChildren<QWidget *>()) {
            if (child->parentWidget() == m_content->viewport() && child->isVisible()) {
              target = child;
            }
          }
          QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
          QApplication::sendEvent(target, &press);
        }

        void type(const QString &text) {
          for (QChar c : text) key(0, Qt::NoModifier, QString(c));
        }

        //! The editor open over a cell, or null.
        template <typename Editor>
        Editor *editor() const {
          for (Editor *editor : m_content->viewport()->findChildren<Editor *>()) {
            if (editor->isVisible()) return editor;
          }
          return nullptr;
        }

      private:
        // Neither pointer is owned; both must outlive the driver.
        QAbstractScrollArea *m_content;
        ZeruRir::TableColumnList *m_columns;
    };
  }
}

#endif
