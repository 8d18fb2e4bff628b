#ifndef ClosedEditorTrees_h
#define ClosedEditorTrees_h

#include <memory>
#include <vector>

namespace Tavi {
  class ControlNet;

  namespace ZeruRir {
    class TreeRetirement;

    /**
     * The trees that closed editors of one network left to be freed on the
     * pool, kept for the network's owner, which keeps the network past its
     * editors: so that an editor's close returns at once, and the wait for
     * millions of items moves to the rare moment the network itself goes,
     * where it becomes a hand-over to the pool too.
     *
     * Who owns what, and which thread touches it:
     * - The network's owner owns the keeper and outlives, with it, every
     *   editor it names the keeper to (PointgridWidget::leaveTreesTo()): it
     *   closes those editors before it deletes the network.
     * - keep() takes over, from an editor that closes, the retirements of
     *   its trees (each still freeing what it was given); the keeper owns
     *   them until they are awaited or handed over with the network.
     * - Their items stay connected to the network's objects until they are
     *   freed, so nothing of the network may be deleted while the keeper
     *   holds any: an editor awaits them (await()) before it deletes rows,
     *   and the owner awaits them, or hands them to the pool with the
     *   network (retireWith()), before the network goes. The destructor
     *   awaits what is left.
     * - GUI thread only; the retirements handed over with the network are
     *   the pool task's from then on (NetworkRetirement).
     */
    class ClosedEditorTrees {
      public:
        ClosedEditorTrees();
        ~ClosedEditorTrees();

        //! Keeps the retirements of a closing editor's trees.
        void keep(std::vector<std::unique_ptr<TreeRetirement>> trees);
        //! Whether trees are kept that may not be freed yet.
        bool holdsTrees() const;
        //! Returns once every tree kept so far is freed.
        void await();
        /**
         * The network, which nothing else may hold or reach any more, is
         * freed on the pool after every tree kept so far; returns at once.
         */
        void retireWith(std::unique_ptr<ControlNet> network);

      private:
        ClosedEditorTrees(const ClosedEditorTrees &) = delete;
        ClosedEditorTrees &operator=(const ClosedEditorTrees &) = delete;

        std::vector<std::unique_ptr<TreeRetirement>> m_trees;
    };
  }
}

#endif
