#ifndef WarningWidget_h
#define WarningWidget_h

#include <string>

#include <QObject>
#include <QString>

class QDialog;
class QPushButton;
class QStatusBar;
class QTextEdit;

namespace Tavi {
  /**
   * The warning indicator of a viewer's status bar: a no-warning or a warning
   * icon, the warning text kept in the status bar until reset, and a dialog
   * with the full text. Its widgets belong to the status bar.
   */
  class WarningWidget : public QObject {
      Q_OBJECT

    public:
      explicit WarningWidget(QStatusBar *statusBar);
      ~WarningWidget() override;

      void viewWarningWidgetIcon(std::string &message, const std::string &details);
      void setWarningText(std::string text);

      bool warningShown() const {
        return m_warningShown;
      }
      QPushButton *warningButton() const {
        return m_warningButton;
      }
      QPushButton *noWarningButton() const {
        return m_noWarningButton;
      }
      QDialog *warningDialog() const {
        return m_warningDialog;
      }
      QTextEdit *textEdit() const {
        return m_textEdit;
      }

    public slots:
      void resetWarning();
      void checkMessage();

    private:
      QDialog *m_warningDialog;
      QPushButton *m_noWarningButton;
      QPushButton *m_warningButton;
      bool m_warningShown;
      QStatusBar *m_statusBar;
      QString m_message;
      QTextEdit *m_textEdit;
  };
}

#endif
