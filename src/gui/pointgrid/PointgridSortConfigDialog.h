#ifndef PointgridSortConfigDialog_h
#define PointgridSortConfigDialog_h

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace Tavi {
  class PointgridWidget;

  namespace ZeruRir {
    class AbstractTableModel;
  }

  /**
   * Edits the two sorting options of each table of a network editor: whether
   * the table may be sorted and the size above which sorting is off, with a
   * red warning while a table is too large to sort. It reads and writes the
   * options through the editor widget, its parent.
   */
  class PointgridSortConfigDialog : public QDialog {
      Q_OBJECT

    public:
      explicit PointgridSortConfigDialog(PointgridWidget *pointgridWidget);
      ~PointgridSortConfigDialog() override;

    public slots:
      void applySettings();
      void readSettings();

    private slots:
      void refreshWidgetStates();

    private:
      PointgridSortConfigDialog(const PointgridSortConfigDialog &) = delete;
      PointgridSortConfigDialog &operator=(const PointgridSortConfigDialog &) = delete;

      void showWarning(QLabel *warning, ZeruRir::AbstractTableModel *model, bool sortingOn);

      QPointer<PointgridWidget> m_pointgridWidget;
      QPointer<QCheckBox> m_pointSortingCheckBox;
      QPointer<QSpinBox> m_pointSortLimitSpinBox;
      QPointer<QLabel> m_pointSortLimitWarning;
      QPointer<QCheckBox> m_measureSortingCheckBox;
      QPointer<QSpinBox> m_measureSortLimitSpinBox;
      QPointer<QLabel> m_measureSortLimitWarning;
  };
}

#endif
