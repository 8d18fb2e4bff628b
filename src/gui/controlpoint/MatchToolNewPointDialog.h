#ifndef MatchToolNewPointDialog_h
#define MatchToolNewPointDialog_h

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Tavi {
  class ControlNet;

  /**
   * The match tool's dialog of a point being created: it takes the point's
   * id and lists the displayed cubes, highlighting each cube on which the
   * user has right-clicked a measure. It is not modal: the user goes on
   * clicking in the viewports while it is open. "Done selecting measures"
   * hands the point to the editor; "Cancel" drops it.
   *
   * The widgets are the dialog's children; the tool owns the dialog.
   */
  class MatchToolNewPointDialog : public QDialog {
      Q_OBJECT

    public:
      MatchToolNewPointDialog(const ControlNet &net, QString defaultPointId,
                              QWidget *parent = nullptr);

      QString pointId() const;
      void setFiles(QStringList files);
      //! Shows the first entry of that name (any case) selected; the user cannot change it.
      void highlightFile(QString file);

    signals:
      void measuresFinished();
      void newPointCanceled();

    private slots:
      void enableDoneButton(const QString &text);

    private:
      QLineEdit *m_pointIdEdit;
      QListWidget *m_fileList;
      QPushButton *m_doneButton;
  };
}

#endif
