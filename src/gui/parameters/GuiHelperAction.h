#ifndef GuiHelperAction_h
#define GuiHelperAction_h

#include <QAction>
#include <QString>

namespace Tavi {
  /**
   * The action behind a helper button or helper menu entry of a parameter
   * row. A click becomes the signal trigger(funct), which carries the name
   * of the program's helper function, so that the parameter window can look
   * the function up and run it.
   */
  class GuiHelperAction : public QAction {
      Q_OBJECT

    public:
      GuiHelperAction(QObject *parent, const QString &funct);
      ~GuiHelperAction() override;

    signals:
      void trigger(const QString &funct);

    private slots:
      void retrigger();

    private:
      QString p_funct;
  };
}

#endif
