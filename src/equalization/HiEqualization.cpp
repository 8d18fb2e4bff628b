/*
 * Turns a FROM list into cubes sorted by CCD number, then solves one gain and one offset per cube
 * from the pixels on either side of each seam. Control starts with errorCheck, which refuses mixed
 * or oversized lists, reorders the inputs and fills movedIndices. It has to run before
 * calculateStatistics, which takes neighbours in the list for neighbours on the detector, and
 * before fillOutList, which hands movedIndices on. Within calculateStatistics, a functor gathers
 * three sets of statistics per cube, and OverlapNormalization turns them into the corrections
 * stored as adjustments.
 */
#include "HiEqualization.h"

#include <exception>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"
#include "IString.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    //! The CCD number of each CpmmNumber, 0 to 13.
    const int CcdOfCpmm[14] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};

    //! The CCD number of an input, from its instrument group's CpmmNumber.
    int ccdNumberOf(const FileName &input) {
      // Built up front because three different failures below report it.
      const QString message = "The [" + input.expanded() + "] file is not a valid HiRise image";
      int cpmm = -1;
      try {
        Cube cube;
        cube.open(input.expanded());
        const PvlGroup &instrument = cube.group("INSTRUMENT");
        cpmm = toInt(instrument.findKeyword("CpmmNumber")[0]);
      }
      catch (IException &e) {
        // The caught exception is passed along, so the cause (no such group, an unreadable number)
        // stays in the report.
        throw IException(e, IException::UserError, message, TAVI_FILEINFO);
      }
      catch (std::exception &) {
        throw IException(IException::UserError, message, TAVI_FILEINFO);
      }
      // Guards the table lookup: only 0 to 13 are valid positions. CpmmNumber 4 gives CCD 12, and
      // 13 gives CCD 9.
      if (cpmm < 0 || cpmm > 13) {
        throw IException(IException::UserError, message, TAVI_FILEINFO);
      }
      return CcdOfCpmm[cpmm];
    }
  }


  HiEqualization::HiEqualization(QString fromListName) : Equalization() {
    // Loading happens in this body rather than in the base constructor because virtual calls made
    // from here reach this class's overrides, and movedIndices already exists.
    loadInputs(fromListName);
  }


  HiEqualization::~HiEqualization() = default;


  int HiEqualization::getCCDType(int ccd) {
    if (ccd >= 0 && ccd <= 9) {
      return 0;
    }
    if (ccd == 10 || ccd == 11) {
      return 1;
    }
    return 2;
  }


  void HiEqualization::errorCheck(QString fromListName) {
    const FileList &inputs = getInputs();
    // Tested before any cube is opened, so an oversized list fails quickly.
    if (inputs.size() > 10) {
      throw IException(IException::UserError,
                       "The input file [" + fromListName +
                           "] cannot contain more than 10 file names",
                       TAVI_FILEINFO);
    }

    // ccds and movedIndices run parallel to the inputs, and the sort below must move all three
    // together.
    std::vector<int> ccds;
    movedIndices.clear();
    for (int i = 0; i < inputs.size(); i++) {
      ccds.push_back(ccdNumberOf(inputs[i]));
      movedIndices.push_back(i);
    }

    // Comparing neighbours is enough: if each input has the colour of the one before it, all of
    // them share one colour.
    for (size_t i = 1; i < ccds.size(); i++) {
      if (getCCDType(ccds[i - 1]) != getCCDType(ccds[i])) {
        throw IException(IException::UserError,
                         "The list of input images must be all RED, all IR, or all BG",
                         TAVI_FILEINFO);
      }
    }

    // Insertion sort by CCD number: equal numbers keep their FROM list order.
    for (int p = 1; p < inputs.size(); p++) {
      // Lifted out first, because the shifting below overwrites this slot. CCDs 5, 3, 4 become 3,
      // 5, 4 and then 3, 4, 5, leaving movedIndices as 1, 2, 0.
      const QString name = inputs[p].original();
      const int ccd = ccds[p];
      const int moved = movedIndices[p];
      int hole = p;
      while (hole > 0 && ccds[hole - 1] > ccd) {
        setInput(hole, inputs[hole - 1].original());
        ccds[hole] = ccds[hole - 1];
        movedIndices[hole] = movedIndices[hole - 1];
        hole--;
      }
      setInput(hole, name);
      ccds[hole] = ccd;
      movedIndices[hole] = moved;
    }

    // One CCD number tells the colour of the whole list, since mixed colours were refused above.
    // RED lists have no required length beyond the limit of ten.
    const int lowest = ccds.front();
    if ((lowest == 10 || lowest == 11) && inputs.size() != 2) {
      throw IException(IException::UserError,
                       "A list of IR images must have exactly two file names", TAVI_FILEINFO);
    }
    if ((lowest == 12 || lowest == 13) && inputs.size() != 2) {
      throw IException(IException::UserError,
                       "A list of BG images must have exactly two file names", TAVI_FILEINFO);
    }
  }


  /**
   * Each CCD's right edge is matched with the next CCD's left edge; every
   * line of every cube is read. The corrections are single-band, so
   * multi-band cubes are refused before their statistics are taken.
   */
  void HiEqualization::calculateStatistics() {
    const FileList &inputs = getInputs();
    const int images = inputs.size();

    // Smart pointers, so that an exception on a later cube still frees what the earlier ones
    // gathered.
    std::vector<std::unique_ptr<Statistics>> statsList;
    std::vector<std::unique_ptr<Statistics>> leftStatsList;
    std::vector<std::unique_ptr<Statistics>> rightStatsList;
    for (int img = 0; img < images; img++) {
      ProcessByLine p;
      p.Progress()->SetText("Calculating Statistics for Cube " + toString(img + 1) + " of " +
                            toString(images));
      CubeAttributeInput att;
      Cube *cube = p.SetInputCube(inputs[img].expanded(), att);
      if (cube->bandCount() != 1) {
        throw IException(IException::UserError,
                         "The [" + inputs[img].expanded() + "] file has [" +
                             toString(cube->bandCount()) +
                             "] bands; CCD strips are equalized one band at a time",
                         TAVI_FILEINFO);
      }

      statsList.emplace_back(new Statistics);
      leftStatsList.emplace_back(new Statistics);
      rightStatsList.emplace_back(new Statistics);
      HiCalculateFunctor func(statsList.back().get(), leftStatsList.back().get(),
                              rightStatsList.back().get(), 1);
      p.ProcessCubeInPlace(func, false);
      p.EndProcess();
    }

    // OverlapNormalization takes ownership of these pointers, so statsList holds only nulls from
    // here on. The edge statistics stay owned here, as AddOverlap copies them.
    std::vector<Statistics *> owned;
    for (std::unique_ptr<Statistics> &stats : statsList) {
      owned.push_back(stats.release());
    }
    OverlapNormalization oNorm(owned);

    // A chain of n cubes has n - 1 seams, while Solve demands at least n overlaps and holds
    // together. The holds must therefore be loaded before Solve.
    for (int img = 0; img + 1 < images; img++) {
      // The weight is the number of valid pixels in the right edge, so fuller seams count for
      // more. An empty edge is turned away before its weight of 0 is tested.
      oNorm.AddOverlap(*rightStatsList[img], unsigned(img), *leftStatsList[img + 1],
                       unsigned(img + 1), double(rightStatsList[img]->ValidPixels()));
    }

    loadHolds(&oNorm);
    oNorm.Solve(OverlapNormalization::SolveGainsAndOffsets, LeastSquares::QRD);

    clearAdjustments();
    for (int img = 0; img < images; img++) {
      ImageAdjustment *adjustment = new ImageAdjustment(OverlapNormalization::SolveGainsAndOffsets);
      addAdjustment(adjustment);
      addSolvedBand(*adjustment, oNorm, img, 0);
    }

    addValid(images - 1);
    setResults();
  }


  //! A TO list names the outputs in FROM list order, so each goes back to its own input.
  void HiEqualization::fillOutList(FileList &outList, QString toListName) {
    if (toListName.isEmpty()) {
      generateOutputs(outList);
    }
    else {
      // Entry i is the FROM position of sorted input i. With 1, 2, 0 the first sorted input
      // belongs to the second TO name.
      loadOutputs(outList, toListName, movedIndices);
    }
  }


  int HiEqualization::edgeWidth(int samples) {
    // The proportion below would give only 15 for 682 samples and 16 for 683.
    if (samples == 682 || samples == 683) {
      return 18;
    }
    // The product is taken in 64 bits so that a long line cannot overflow it. The division
    // truncates: 1024 samples give 24, and fewer than 43 give 0.
    return int(qint64(samples) * 48 / 2048);
  }


  void HiEqualization::HiCalculateFunctor::addStats(Buffer &in) const {
    CalculateFunctor::addStats(in);
    const int samples = in.size();
    const int width = edgeWidth(samples);
    m_statsLeft->AddData(in.DoubleData(), unsigned(width));
    // Starts width pixels before the end: for 2048 samples, at position 2000, covering the last
    // 48.
    m_statsRight->AddData(in.DoubleData() + (samples - width), unsigned(width));
  }
}
