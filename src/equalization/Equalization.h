#ifndef Equalization_h
#define Equalization_h

#include <memory>
#include <vector>

#include <QString>

#include "FileList.h"
#include "LeastSquares.h"
#include "OverlapNormalization.h"

namespace Tavi {
  class Buffer;
  class OverlapStatistics;
  class Pvl;
  class PvlGroup;
  class PvlKeyword;
  class Statistics;

  /**
   * Brings the overlapping map-projected cubes of one mosaic to a common
   * brightness. It keeps the FROM list of inputs, gathers the statistics of
   * every image band and of every overlapping pair, solves one gain and
   * offset normalization per band, and keeps the solution as one image
   * adjustment per input, which it records in the equalization statistics
   * file and applies to write corrected copies of the inputs. A later run
   * may import the corrections from that file instead of calculating them.
   *
   * Programs drive it in this order: construct from a FROM list, add held
   * images, calculate (or import), write the file and log the results, then
   * apply. Everything runs on the caller's thread, and at most two cubes of
   * the calculation are open at once outside the drivers' own passes.
   */
  class Equalization {
    public:
      /**
       * The correction of one image: a gain, an offset and the image's
       * average for every band, in band order.
       */
      class ImageAdjustment {
        public:
          explicit ImageAdjustment(OverlapNormalization::SolutionType sType);

          void addGain(double gain) {
            m_gains.push_back(gain);
          }
          void addOffset(double offset) {
            m_offsets.push_back(offset);
          }
          void addAverage(double average) {
            m_avgs.push_back(average);
          }
          double getGain(int index) const {
            return m_gains[index];
          }
          double getOffset(int index) const {
            return m_offsets[index];
          }
          double getAverage(int index) const {
            return m_avgs[index];
          }
          //! The bands that have all three values.
          int bandCount() const;

          //! The correction of a value of a 0-based band, with no special-pixel test.
          double evaluate(double dn, int index) const {
            if (m_sType == OverlapNormalization::SolveGainsFromMeans) {
              return dn * m_gains[index];
            }
            return (dn - m_avgs[index]) * m_gains[index] + m_offsets[index] + m_avgs[index];
          }

        private:
          std::vector<double> m_gains;
          std::vector<double> m_offsets;
          std::vector<double> m_avgs;
          OverlapNormalization::SolutionType m_sType;
      };

      /**
       * Feeds the sampled lines of a band into a Statistics, run in place
       * over one-line buffers: lines 1, 1 + increment, 1 + 2 increments and
       * so on. The Statistics is the caller's.
       */
      class CalculateFunctor {
        public:
          CalculateFunctor(Statistics *stats, int lineIncrement)
              : m_stats(stats), m_linc(lineIncrement) {}
          virtual ~CalculateFunctor() = default;

          void operator()(Buffer &in) const;

        protected:
          virtual void addStats(Buffer &in) const;

        private:
          Statistics *m_stats;
          int m_linc;
      };

      Equalization(OverlapNormalization::SolutionType sType, QString fromListName);
      virtual ~Equalization();
      Equalization(const Equalization &) = delete;
      Equalization &operator=(const Equalization &) = delete;

      //! Holds the listed inputs at gain 1 and offset 0 in every band's solve.
      void addHolds(QString holdListName);

      /**
       * Band statistics of every input, statistics of every overlapping
       * pair, one solve per band; band overlaps of at least mincnt valid
       * pairs enter the solve, weighted by their valid pairs when wtopt.
       */
      void calculateStatistics(double samplingPercent, int mincnt, bool wtopt,
                               LeastSquares::SolveMethod methodType);
      //! Takes the corrections of a statistics file instead of calculating them.
      void importStatistics(QString instatsFileName);
      //! Writes the corrected inputs to the TO list's names, or to ".equ." names when it is empty.
      void applyCorrection(QString toListName);

      //! The session-log group: the counts and every input's corrections.
      PvlGroup getResults();
      void write(QString outstatsFileName);

      //! A value corrected for a 0-based image and band, with no special-pixel test.
      double evaluate(double dn, int imageIndex, int bandIndex) const;

      const FileList &getInputs() const;
      //! The position of the group of the statistics file that serves each input.
      std::vector<int> validateInputStatistics(QString instatsFileName);

    protected:
      Equalization();

      void loadInputs(QString fromListName);
      void setInput(int index, QString value);

      virtual void fillOutList(FileList &outList, QString toListName);
      virtual void errorCheck(QString fromListName);

      void generateOutputs(FileList &outList);
      void loadOutputs(FileList &outList, QString toListName);
      /**
       * The same for a TO list in another order than the inputs: output i
       * is the TO list's entry at position toListPositions[i].
       */
      void loadOutputs(FileList &outList, QString toListName,
                       const std::vector<int> &toListPositions);
      void loadHolds(OverlapNormalization *oNorm);

      void setResults();
      void setResults(std::vector<OverlapStatistics> &overlapStats);

      void clearAdjustments();
      void addAdjustment(ImageAdjustment *adjustment);

      /**
       * Appends a band's solved gain, offset and average of one image to its
       * adjustment. A gain of exactly 0 would flatten the image, so it is
       * printed (image, band, gain) and refused.
       */
      static void addSolvedBand(ImageAdjustment &adjustment, const OverlapNormalization &solver,
                                int image, int band);

      void addValid(int count);
      void addInvalid(int count);

    private:
      class ApplyFunctor;

      void init();
      //! Refuses the action unless every input has a correction for every band.
      void requireAdjustments(const QString &action) const;
      //! Refuses an output list that names any of the inputs, or one output twice.
      void refuseOutputsOverOtherFiles(const FileList &outList) const;
      //! The label of the statistics file without overlap statistics, from the current fields.
      std::unique_ptr<Pvl> resultsLabel() const;
      std::vector<int> validateInputStatistics(const Pvl &inStats);
      PvlGroup generalGroup(const QString &name) const;
      PvlKeyword bandKeyword(int image, int band) const;

      FileList m_imageList;
      std::vector<std::unique_ptr<ImageAdjustment>> m_adjustments;
      std::vector<int> m_holdIndices;
      int m_validCnt;
      int m_invalidCnt;
      int m_mincnt;
      bool m_wtopt;
      int m_maxCube;
      int m_maxBand;
      OverlapNormalization::SolutionType m_sType;
      std::unique_ptr<Pvl> m_results;
  };
}

#endif
