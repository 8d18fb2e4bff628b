#ifndef TabBar_h
#define TabBar_h

#include <QAction>
#include <QGraphicsView>
#include <QProgressBar>
#include <QToolBar>
#include <QVector>

namespace Tavi {
  /**
   * A checkable button that shows or hides one widget (not owned). Tabs of
   * one radio group behave like radio buttons in a radio-style tab bar.
   */
  class Tab : public QAction {
      Q_OBJECT

    public:
      Tab(QWidget *associatedWidget, QWidget *parent);
      ~Tab() override;

      void setPosition(const int &position) {
        m_position = position;
      }
      int getPosition() const {
        return m_position;
      }
      void setRadioGroup(const int &group) {
        m_radioGroup = group;
      }
      int getRadioGroup() const {
        return m_radioGroup;
      }
      bool isSelected() const {
        return m_selected;
      }
      void setSelected(bool value);

    signals:
      void clicked(const int &position);

    private slots:
      void handleTriggered();

    private:
      QWidget *m_associatedWidget;
      int m_position;
      int m_radioGroup;
      bool m_selected;
  };

  //! A tool bar of tabs; the tabs belong to their Qt parents.
  class TabBar : public QToolBar {
      Q_OBJECT

    public:
      TabBar();
      ~TabBar() override;

      void addTab(Tab *tab);
      void setSelected(const int &index, const bool &value);
      bool isSelected(const int &index) const;
      void setRadioStyle(const bool &radioStyle) {
        m_radioStyle = radioStyle;
      }
      bool radioStyle() const {
        return m_radioStyle;
      }
      int size() const {
        return m_tabs.size();
      }
      void setEnabled(bool enabled);
      bool noneSelected() const;

    private slots:
      void tabClicked(const int &index);

    private:
      bool noOthersInGrpSelected(const int &index) const;
      void deselectOthersInGrp(const int &index);

      QVector<Tab *> m_tabs;
      bool m_radioStyle;
  };

  //! A graphics view that fits its whole scene into view when it first gets a size.
  class GraphicsView : public QGraphicsView {
      Q_OBJECT

    public:
      using QGraphicsView::QGraphicsView;

    protected:
      void resizeEvent(QResizeEvent *event) override;
  };

  //! A progress bar whose text is a label followed by the percentage.
  class ProgressBar : public QProgressBar {
      Q_OBJECT

    public:
      explicit ProgressBar(QWidget *parent = nullptr);
      ProgressBar(QString label, QWidget *parent = nullptr);

      void setText(QString label);
      QString text() const override;

    private:
      QString m_label;
  };
}

#endif
