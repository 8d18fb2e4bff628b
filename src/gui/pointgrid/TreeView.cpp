/*
 * Stacks the header over the content and wires both to the model. Progress and filter counts go
 * from the model straight to the header, while selection changes surface as selectionChanged().
 * The content keeps the model and the header keeps the title, so the getters ask them; only the
 * active flag is held here.
 */
#include "TreeView.h"

#include <QVBoxLayout>

#include "AbstractTreeModel.h"
#include "TreeViewContent.h"
#include "TreeViewHeader.h"

namespace Tavi {
  namespace ZeruRir {
    TreeView::TreeView(QWidget *parent) : QWidget(parent), m_active(false) {
      m_content = new TreeViewContent(this);
      m_header = new TreeViewHeader(m_content, this);
      // Passed on only: a click on the header does not set m_active, which changes in activate()
      // and deactivate().
      connect(m_header, &TreeViewHeader::activated, this, &TreeView::activated);
      // The overload without arguments, which Ctrl+A emits; the one with a list goes to the model.
      connect(m_content, qOverload<>(&TreeViewContent::treeSelectionChanged), this,
              &TreeView::selectionChanged);

      QVBoxLayout *layout = new QVBoxLayout;
      layout->addWidget(m_header);
      layout->addWidget(m_content);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      setLayout(layout);
    }


    TreeView::~TreeView() {
      // Both widgets are children of this one, so QWidget's destructor deletes them after this
      // body.
      m_header = nullptr;
      m_content = nullptr;
    }


    QFont TreeView::getContentFont() const {
      return m_content->font();
    }


    void TreeView::setModel(AbstractTreeModel *someModel) {
      m_content->setModel(someModel);
      connect(someModel, &AbstractTreeModel::filterProgressChanged, m_header,
              &TreeViewHeader::updateFilterProgress);
      connect(someModel, &AbstractTreeModel::filterProgressRangeChanged, m_header,
              &TreeViewHeader::updateFilterProgressRange);
      connect(someModel, &AbstractTreeModel::rebuildProgressChanged, m_header,
              &TreeViewHeader::updateRebuildProgress);
      connect(someModel, &AbstractTreeModel::rebuildProgressRangeChanged, m_header,
              &TreeViewHeader::updateRebuildProgressRange);
      connect(someModel, &AbstractTreeModel::filterCountsChanged, m_header,
              &TreeViewHeader::handleFilterCountsChanged);
      // Listeners also hear selectionChanged() when the model was modified, so the signal alone
      // does not prove that the selection differs.
      connect(someModel, &AbstractTreeModel::modelModified, this, &TreeView::selectionChanged);
    }


    AbstractTreeModel *TreeView::getModel() const {
      return m_content->getModel();
    }


    bool TreeView::isActive() const {
      return m_active;
    }


    QString TreeView::getTitle() const {
      return m_header->getText();
    }


    void TreeView::setTitle(QString newTitle) {
      m_header->setText(newTitle);
    }


    void TreeView::activate() {
      m_active = true;
      m_header->setActive(true);
      update();
    }


    void TreeView::deactivate() {
      m_active = false;
      m_header->setActive(false);
      update();
    }


    void TreeView::handleModelSelectionChanged() {
      m_content->refresh();
    }
  }
}
