/*
 * Turns clicks on tool bar actions into showing and hiding widgets. A triggered Tab emits its
 * position, which TabBar::tabClicked uses as an index into m_tabs to toggle that tab or, in radio
 * style, to swap it with the others of its group. Tab::setSelected then brings check mark, widget
 * and m_selected into line. Two small widgets, a fitting graphics view and a labelled progress
 * bar, stand apart from this.
 */
#include "TabBar.h"

#include <QResizeEvent>

#include "IException.h"

namespace Tavi {
  Tab::Tab(QWidget *associatedWidget, QWidget *parent)
      : QAction(parent), m_associatedWidget(associatedWidget), m_position(0), m_radioGroup(0),
        m_selected(false) {
    setCheckable(true);
    connect(this, &QAction::triggered, this, &Tab::handleTriggered);
  }


  Tab::~Tab() {
    m_associatedWidget = nullptr;
  }


  void Tab::setSelected(bool value) {
    if (!m_associatedWidget) {
      throw IException(IException::ProgrammerError,
                       "Tab::setSelected called but can't show or hide the associatedWidget "
                       "because it is NULL!",
                       TAVI_FILEINFO);
    }
    // Qt has already flipped the check mark when a click arrives, so this sets it from the bar's
    // decision. setChecked does not emit triggered, so no second click follows.
    setChecked(value);
    m_associatedWidget->setVisible(value);
    m_selected = value;
  }


  void Tab::handleTriggered() {
    emit clicked(m_position);
  }


  TabBar::TabBar() : QToolBar(), m_radioStyle(false) {
  }


  TabBar::~TabBar() = default;


  void TabBar::addTab(Tab *tab) {
    // The size before the append is the tab's index in m_tabs, which tabClicked relies on.
    tab->setPosition(m_tabs.size());
    connect(tab, &Tab::clicked, this, &TabBar::tabClicked);
    m_tabs.append(tab);
    tab->setSelected(false);
    addAction(tab);
  }


  void TabBar::setSelected(const int &index, const bool &value) {
    if (index >= 0 && index < m_tabs.size()) m_tabs[index]->setSelected(value);
  }


  bool TabBar::isSelected(const int &index) const {
    if (index < 0 || index >= m_tabs.size()) return false;
    return m_tabs[index]->isSelected();
  }


  void TabBar::setEnabled(bool enabled) {
    QToolBar::setEnabled(enabled);
    for (Tab *tab : m_tabs) tab->setEnabled(enabled);
  }


  bool TabBar::noneSelected() const {
    for (Tab *tab : m_tabs) {
      if (tab->isSelected()) return false;
    }
    return true;
  }


  bool TabBar::noOthersInGrpSelected(const int &index) const {
    const int group = m_tabs[index]->getRadioGroup();
    for (int i = 0; i < m_tabs.size(); i++) {
      if (i != index && m_tabs[i]->getRadioGroup() == group && m_tabs[i]->isSelected()) {
        return false;
      }
    }
    return true;
  }


  void TabBar::deselectOthersInGrp(const int &index) {
    const int group = m_tabs[index]->getRadioGroup();
    for (int i = 0; i < m_tabs.size(); i++) {
      if (i != index && m_tabs[i]->getRadioGroup() == group) m_tabs[i]->setSelected(false);
    }
  }


  // With tabs 0 and 1 in one group and 0 selected, a click on 1 hides 0 and shows 1. A second
  // click on 1 finds no other selected and toggles it off, so a group may end with none selected.
  void TabBar::tabClicked(const int &index) {
    if (!m_radioStyle || noOthersInGrpSelected(index)) {
      m_tabs[index]->setSelected(!m_tabs[index]->isSelected());
    }
    else {
      deselectOthersInGrp(index);
      m_tabs[index]->setSelected(true);
    }
  }


  void GraphicsView::resizeEvent(QResizeEvent *event) {
    // The first resize carries an empty old size; later ones keep the scale the view has.
    if (event->oldSize().width() < 1 || event->oldSize().height() < 1) {
      if (scene()) fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
  }


  ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent) {
  }


  ProgressBar::ProgressBar(QString label, QWidget *parent) : QProgressBar(parent), m_label(label) {
  }


  void ProgressBar::setText(QString label) {
    m_label = label;
  }


  // With the default format, the label "Reading" at 40 of 100 gives "Reading 40%".
  QString ProgressBar::text() const {
    if (m_label.isEmpty()) return QProgressBar::text();
    return m_label + " " + QProgressBar::text();
  }
}
