#include "TreeRetirement.h"

#include <QtConcurrent>

#include "RootItem.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace ZeruRir {
    TreeRetirement::TreeRetirement() {
    }


    TreeRetirement::~TreeRetirement() {
      await();
    }


    void TreeRetirement::retire(RootItem *root) {
      if (!root) {
        return;
      }
      forgetFinished();
      handOffFrom(root);
      m_tasks.append(QtConcurrent::run(this, &TreeRetirement::free, root));
    }


    void TreeRetirement::await() {
      for (QFuture<void> &task : m_tasks) {
        task.waitForFinished();
      }
      m_tasks.clear();
      handOffTo(this);
    }


    // An item announces its destruction even with its signals blocked, and
    // the table that listened would take the notice, queued to the GUI
    // thread, for the loss of the rows it lists by then. Whoever awaits the
    // retirement next deletes sources these items listened to.
    void TreeRetirement::free(RootItem *root) {
      handOffTo(root);
      for (int i = 0; i < root->childCount(); i++) {
        AbstractTreeItem *child = root->childAt(i);
        QObject::disconnect(child, &QObject::destroyed, nullptr, nullptr);
        for (int j = 0; j < child->childCount(); j++) {
          QObject::disconnect(child->childAt(j), &QObject::destroyed, nullptr, nullptr);
        }
      }
      delete root;
      handOffFrom(this);
    }


    void TreeRetirement::forgetFinished() {
      for (int i = m_tasks.size() - 1; i >= 0; i--) {
        if (m_tasks[i].isFinished()) {
          m_tasks.removeAt(i);
        }
      }
    }
  }
}
