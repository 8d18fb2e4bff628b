#ifndef HiEqualization_h
#define HiEqualization_h

#include <vector>

#include "Equalization.h"

namespace Tavi {
  /**
   * Equalizes the detector strips of one HiRISE observation: the cubes of
   * up to ten CCDs of one colour, which it sorts into CCD order so that each
   * adjoins the next. It compares the right edge columns of each CCD with
   * the left edge columns of the next, solves one gain and offset per cube,
   * and leaves holds, results, the statistics file and the corrections to
   * the equalization driver, working on the sorted list. The moved indices
   * remember where each sorted input stood in the FROM list, so that a TO
   * list given in FROM order still sends every output to its own name.
   */
  class HiEqualization : public Equalization {
    public:
      explicit HiEqualization(QString fromListName);
      ~HiEqualization() override;

      //! The colour of a CCD number: 0 RED (0 to 9), 1 IR (10, 11), 2 BG (anything else).
      static int getCCDType(int ccd);

      /**
       * The pixels at each end of a line that face the neighbouring CCD:
       * 48 for 2048 samples and in proportion for binned lines, but 18 for
       * lines of 682 or 683 samples.
       */
      static int edgeWidth(int samples);

      void calculateStatistics();

    protected:
      void fillOutList(FileList &outList, QString toListName) override;
      void errorCheck(QString fromListName) override;

    private:
      /**
       * Feeds every line to the whole-image statistics and its first and
       * last edge-width pixels to the left and right edge statistics, none
       * of which it owns.
       */
      class HiCalculateFunctor : public Equalization::CalculateFunctor {
        public:
          HiCalculateFunctor(Statistics *stats, Statistics *statsLeft, Statistics *statsRight,
                             int lineIncrement)
              : CalculateFunctor(stats, lineIncrement),
                m_statsLeft(statsLeft),
                m_statsRight(statsRight) {}
          ~HiCalculateFunctor() override = default;

        protected:
          void addStats(Buffer &in) const override;

        private:
          Statistics *m_statsLeft;
          Statistics *m_statsRight;
      };

      std::vector<int> movedIndices;
  };
}

#endif
