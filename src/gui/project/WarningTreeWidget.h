#ifndef WarningTreeWidget_h
#define WarningTreeWidget_h

#include <QTreeWidget>

namespace Tavi {
  //! The project window's list of warnings: one row per line, the newest last.
  class WarningTreeWidget : public QTreeWidget {
      Q_OBJECT

    public:
      explicit WarningTreeWidget(QWidget *parent = nullptr);
      ~WarningTreeWidget() override;

      void showWarning(QString text);
  };
}

#endif
