#ifndef GuiLog_h
#define GuiLog_h

#include <QWidget>

class QTextEdit;

namespace Tavi {
  /**
   * The log area of the parameter window: everything a program logs while
   * it runs from its window (its result groups as PVL text, the echoed
   * session log, other texts), in Courier at 10 points so that PVL keeps
   * its columns. The user can clear it and save it to a file.
   */
  class GuiLog : public QWidget {
      Q_OBJECT

    public:
      explicit GuiLog(QWidget *parent = nullptr);
      ~GuiLog() override;

      //! Appends the text as a paragraph; a text that looks like rich text shows formatted.
      void Write(const QString &text);

    public slots:
      void Clear();
      /**
       * Writes the plain text to a file the user chooses, replacing it. A
       * file that cannot be written is reported in a box titled "Error"
       * that does not block the window; the log stays as it is.
       */
      void Save();

    private:
      void setLogFont();

      QTextEdit *p_textEdit;
  };
}

#endif
