#ifndef NetworkRetirement_h
#define NetworkRetirement_h

#include <memory>
#include <vector>

#include <QRunnable>

namespace Tavi {
  class ControlNet;

  namespace ZeruRir {
    class TreeRetirement;

    /**
     * The network of an editor that closes, or of an owner that kept the
     * trees of its closed editors (ClosedEditorTrees), freed on the global
     * pool after the trees whose items listen to it, so that the close
     * returns at once instead of waiting seconds for millions of items.
     *
     * Who owns what, and which thread touches it:
     * - start() takes over, on the GUI thread, the retirements of those
     *   trees (each still freeing what it was given) and the network, which
     *   nothing else may hold or reach any more: the GUI thread touches
     *   neither again.
     * - The task, on a pool thread, awaits every retirement and deletes it,
     *   and only then deletes the network: no item is left that a source
     *   could call as it goes.
     * - The pool deletes the task once it has run, and nothing awaits it:
     *   the application's end waits for the global pool, so nothing is
     *   left behind then.
     * - The task is whole before start() hands it to the pool and takes
     *   itself over (ThreadHandOff.h) before it reads anything, so the
     *   thread sanitizer sees the hand-over of everything the GUI thread
     *   did to the network and the retirements before.
     */
    class NetworkRetirement : public QRunnable {
      public:
        static void start(std::vector<std::unique_ptr<TreeRetirement>> trees,
                          std::unique_ptr<ControlNet> network);
        ~NetworkRetirement() override;

        void run() override;

      private:
        NetworkRetirement(std::vector<std::unique_ptr<TreeRetirement>> trees,
                          std::unique_ptr<ControlNet> network);
        NetworkRetirement(const NetworkRetirement &) = delete;
        NetworkRetirement &operator=(const NetworkRetirement &) = delete;

        std::vector<std::unique_ptr<TreeRetirement>> m_trees;
        std::unique_ptr<ControlNet> m_network;
    };
  }
}

#endif
