#ifndef TreeRetirement_h
#define TreeRetirement_h

#include <QFuture>
#include <QList>

namespace Tavi {
  namespace ZeruRir {
    class RootItem;

    /**
     * The trees a tree model no longer shows, freed on the global pool so
     * that deleting millions of items never holds up the GUI thread.
     *
     * Who owns what, and which thread touches it:
     * - retire() takes the root and its whole tree over from the GUI thread,
     *   which must have dropped every pointer into it first: the model
     *   retires a shown tree only after it has installed its successor and
     *   told every view and table so (modelModified()), and a rebuild's tree
     *   only once its future has finished. From then on only the pool task
     *   that frees it touches the tree.
     * - The task disconnects each item's destroyed() before it goes, so
     *   that no queued notice of its destruction reaches a table that
     *   meanwhile lists the new tree.
     * - A retired item stays connected to its source until it is freed, and
     *   a source that goes calls it on the thread that deletes the source:
     *   so every retired tree must be gone before the network's objects may
     *   be deleted. await() waits for that; the model calls it in
     *   awaitRetiredTrees() and when it is destroyed (the destructor waits
     *   too).
     * - Each task is a call of a member of this retirement, the form of the
     *   pool's other tasks (a work order's phase, a table's sort), so the
     *   retirement must outlive its tasks: whoever deletes it awaits them
     *   first, as the destructor does. Each task hands what it did over
     *   through the retirement when it ends, and await() takes it over, so
     *   the sources the caller deletes next come after the items' ends.
     * - One thread owns the retirement at a time, and the list of tasks is
     *   its own: the GUI thread (the model, or the keeper of a closed
     *   editor's trees for the network's owner, ClosedEditorTrees), or the
     *   pool task of a network retirement (NetworkRetirement) that has taken
     *   it over with the network, to await and delete it there.
     */
    class TreeRetirement {
      public:
        TreeRetirement();
        ~TreeRetirement();

        //! Frees the tree on the pool; a null root is nothing to free.
        void retire(RootItem *root);
        //! Returns once every tree retired so far is freed.
        void await();

      private:
        TreeRetirement(const TreeRetirement &) = delete;
        TreeRetirement &operator=(const TreeRetirement &) = delete;

        void free(RootItem *root);
        void forgetFinished();

        QList<QFuture<void>> m_tasks;
    };
  }
}

#endif
