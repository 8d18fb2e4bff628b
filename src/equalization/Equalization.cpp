/*
 * Solves and applies per-band gain and offset corrections that bring overlapping cubes to a common
 * brightness. The inputs are loaded and compared first, and their order in the list is the image
 * index used by the solvers, the holds and the corrections alike. A calculation feeds sampled
 * lines into one solver per band, adds the overlapping pairs and stores the solution; an import
 * fills the same corrections from a statistics file. Holds must be added before the calculation,
 * which reads them while it sets up each solver. Writing, logging and applying start with a check
 * that the corrections are complete.
 */
#include "Equalization.h"

#include <cmath>
#include <iostream>

#include <QSet>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "IString.h"
#include "MultivariateStatistics.h"
#include "OverlapStatistics.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Tavi {
  /**
   * Writes one line of an input corrected by an image's adjustment into the
   * output line; special pixels pass unchanged. The adjustment is the
   * driver's, read only.
   */
  class Equalization::ApplyFunctor {
    public:
      explicit ApplyFunctor(const ImageAdjustment *adjustment) : m_adjustment(adjustment) {}

      // The correction itself makes no special-pixel test, so the test is made here for each
      // pixel. The buffer's band is 1-based and the corrections are 0-based.
      void operator()(Buffer &in, Buffer &out) const {
        const int index = in.Band() - 1;
        const double *input = in.DoubleData();
        double *output = out.DoubleData();
        const int size = in.size();
        for (int i = 0; i < size; i++) {
          const double dn = input[i];
          // With average 100, gain 1.1 and offset 5, a value of 120 becomes (120 - 100) * 1.1 + 5
          // + 100 = 127. Under SolveGainsFromMeans only the gain counts, and the same value
          // becomes 132.
          output[i] = IsSpecial(dn) ? dn : m_adjustment->evaluate(dn, index);
        }
      }

    private:
      const ImageAdjustment *m_adjustment;
  };


  Equalization::ImageAdjustment::ImageAdjustment(OverlapNormalization::SolutionType sType)
      : m_sType(sType) {
  }


  // The shortest of the three lists decides, so a band whose gain was appended without its offset
  // and average is not counted: 3 gains with 2 offsets and 2 averages make 2 bands.
  int Equalization::ImageAdjustment::bandCount() const {
    return int(std::min(m_gains.size(), std::min(m_offsets.size(), m_avgs.size())));
  }


  // The increment must not be 0, as it divides the line number. Subclasses replace addStats() and
  // keep this choice of lines.
  void Equalization::CalculateFunctor::operator()(Buffer &in) const {
    if ((in.Line() - 1) % m_linc == 0) {
      addStats(in);
    }
  }


  void Equalization::CalculateFunctor::addStats(Buffer &in) const {
    m_stats->AddData(in.DoubleData(), unsigned(in.size()));
  }


  Equalization::Equalization() {
    init();
  }


  // init() has to come first, since it would otherwise reset the solution type and the band count.
  // During this constructor loadInputs() reaches the errorCheck() of this class, not an override;
  // a subclass with its own check starts from the default constructor and calls loadInputs()
  // itself.
  Equalization::Equalization(OverlapNormalization::SolutionType sType, QString fromListName) {
    init();
    m_sType = sType;
    loadInputs(fromListName);
  }


  // Defined here, where Pvl is a complete type; the header only declares it, and the unique_ptr to
  // the results needs the full type to delete it.
  Equalization::~Equalization() = default;


  void Equalization::init() {
    m_validCnt = 0;
    m_invalidCnt = 0;
    m_mincnt = 1000;
    m_wtopt = false;
    m_maxCube = 0;
    m_maxBand = 0;
    m_sType = OverlapNormalization::SolveGainsAndOffsets;
  }


  void Equalization::loadInputs(QString fromListName) {
    m_imageList.clear();
    m_imageList.read(FileName(fromListName));
    m_maxCube = m_imageList.size();
    if (m_maxCube <= 1) {
      throw IException(IException::UserError,
                       "The input file [" + fromListName + "] must contain at least 2 file names",
                       TAVI_FILEINFO);
    }

    Cube first;
    first.open(m_imageList[0].expanded());
    // The first cube sets the band count for the whole list. It must be known before errorCheck(),
    // which compares the other cubes with it.
    m_maxBand = first.bandCount();

    errorCheck(fromListName);
  }


  // Compares each pair once, so 4 inputs give 6 comparisons.
  void Equalization::errorCheck(QString) {
    for (int i = 0; i < m_imageList.size(); i++) {
      Cube cube1;
      cube1.open(m_imageList[i].expanded());
      for (int j = i + 1; j < m_imageList.size(); j++) {
        Cube cube2;
        cube2.open(m_imageList[j].expanded());
        // Comparing cube2 alone is enough: cube1 is at first the cube that set the band count, and
        // that first round already passes over all the others. A mismatch is therefore reported
        // against the first input.
        if (cube2.bandCount() != m_maxBand) {
          throw IException(IException::UserError,
                           "Number of bands do not match between cubes [" +
                               m_imageList[i].toString() + "] and [" +
                               m_imageList[j].toString() + "]",
                           TAVI_FILEINFO);
        }
        if (*cube1.projection() != *cube2.projection()) {
          throw IException(IException::UserError,
                           "Mapping groups do not match between cubes [" +
                               m_imageList[i].toString() + "] and [" +
                               m_imageList[j].toString() + "]",
                           TAVI_FILEINFO);
        }
      }
    }
  }


  // Turns each held name into its position in the FROM list, which is what the solvers take. A
  // name that matches no input is refused, as there would be no image to hold.
  void Equalization::addHolds(QString holdListName) {
    FileList holdList;
    holdList.read(FileName(holdListName));
    if (holdList.size() > m_imageList.size()) {
      throw IException(IException::UserError,
                       "The list of identifiers to be held must be less than or equal to the "
                       "total number of identitifers.",
                       TAVI_FILEINFO);
    }

    for (const FileName &hold : holdList) {
      int found = -1;
      for (int j = 0; j < m_imageList.size(); j++) {
        if (hold == m_imageList[j]) {
          found = j;
          break;
        }
      }
      if (found < 0) {
        throw IException(IException::UserError,
                         "The hold list file [" + hold.toString() +
                             "] does not match a file in the from list",
                         TAVI_FILEINFO);
      }
      m_holdIndices.push_back(found);
    }
  }


  // Works in stages that build on each other: band statistics for each image, overlap statistics
  // for each pair, one solve per band, then the counts and the results label. If a stage throws,
  // the corrections stay empty or short of bands, and requireAdjustments() keeps them from being
  // used.
  void Equalization::calculateStatistics(double sampPercent, int mincnt, bool wtopt,
                                         LeastSquares::SolveMethod methodType) {
    // Refused before any cube is read, rather than at the first line fed.
    const int lineIncrement = OverlapStatistics::SamplingIncrement(sampPercent);

    // The old corrections go first, because the pair loop below appends one new adjustment per
    // image and the position in the list must equal the image index.
    clearAdjustments();
    m_mincnt = mincnt;
    m_wtopt = wtopt;

    const int images = m_imageList.size();
    std::vector<std::unique_ptr<OverlapNormalization>> oNormList;
    for (int band = 1; band <= m_maxBand; band++) {
      std::vector<std::unique_ptr<Statistics>> statsList;
      for (int img = 0; img < images; img++) {
        ProcessByLine p;
        p.Progress()->SetText("Calculating Statistics for Band " + toString(band) + " of " +
                              toString(m_maxBand) + " in Cube " + toString(img + 1) + " of " +
                              toString(images));
        CubeAttributeInput att;
        // Limits the pass to one band, so that the Statistics holds the values of this band alone.
        att.setBands({toString(band)});
        p.SetInputCube(m_imageList[img].expanded(), att);

        statsList.emplace_back(new Statistics);
        CalculateFunctor func(statsList.back().get(), lineIncrement);
        // The functor adds to a single Statistics without a lock, so the lines of a pass must not
        // be handled in parallel.
        p.ProcessCubeInPlace(func, false);
        p.EndProcess();
      }

      // The solver gets plain pointers and is kept until the solve, long after statsList ends with
      // this band. The unique_ptrs must let go of the statistics, or they would be deleted while
      // the solver still refers to them. Their order is the image order, which AddOverlap() and
      // HoldImage() rely on.
      std::vector<Statistics *> owned;
      for (std::unique_ptr<Statistics> &stats : statsList) {
        owned.push_back(stats.release());
      }
      oNormList.emplace_back(new OverlapNormalization(owned));
      // Each band has a solver of its own, so the holds are repeated for each one.
      loadHolds(oNormList.back().get());
    }

    std::vector<bool> doesOverlapList(images, false);
    std::vector<OverlapStatistics> overlapList;
    // Runs to the last image although it has no later partner, because that image needs its
    // adjustment too.
    for (int i = 0; i < images; i++) {
      addAdjustment(new ImageAdjustment(m_sType));

      Cube cube1;
      cube1.open(m_imageList[i].expanded());
      for (int j = i + 1; j < images; j++) {
        Cube cube2;
        cube2.open(m_imageList[j].expanded());
        const QString message = "Gathering Overlap Statisitcs for Cube " + toString(i + 1) +
                                " vs " + toString(j + 1) + " of " + toString(images);
        OverlapStatistics oStats(cube1, cube2, message, sampPercent);
        // A pair that does not overlap is left out of overlapList, so it counts neither as valid
        // nor as invalid in the totals.
        if (!oStats.HasOverlap()) {
          continue;
        }
        // Set before the copy into overlapList is made, since that copy is the one asked for valid
        // overlaps and written to the results.
        oStats.SetMinimumCount(m_mincnt);
        overlapList.push_back(oStats);

        for (int band = 1; band <= m_maxBand; band++) {
          const MultivariateStatistics mStats = oStats.BandStatistics(band);
          // Each band is judged on its own. With a minimum of 1000, a pair with 1500 valid pixels
          // in band 1 and 800 in band 2 enters only the solve of band 1, with weight 1500 if
          // weighting is on and 1 if not. One such band is enough to mark both images as
          // overlapping.
          if (mStats.ValidPixels() >= m_mincnt) {
            const double weight = m_wtopt ? double(mStats.ValidPixels()) : 1.0;
            oNormList[band - 1]->AddOverlap(mStats.X(), unsigned(i), mStats.Y(), unsigned(j),
                                            weight);
            doesOverlapList[i] = true;
            doesOverlapList[j] = true;
          }
        }
      }
    }

    // Collects the names of all images without a usable overlap before throwing, so that the user
    // sees the whole list at once. This comes before the solve, which would have nothing to tie
    // such an image to the others.
    QString badFiles;
    for (int img = 0; img < images; img++) {
      if (!doesOverlapList[img]) {
        badFiles += "[" + m_imageList[img].toString() + "] ";
      }
    }
    if (!badFiles.isEmpty()) {
      throw IException(IException::UserError,
                       "File(s) " + badFiles +
                           " do(es) not overlap any other input images with enough valid pixels",
                       TAVI_FILEINFO);
    }

    try {
      // Bands form the outer loop so that each adjustment receives its values in band order, which
      // is how they are indexed later.
      for (int band = 0; band < m_maxBand; band++) {
        oNormList[band]->Solve(m_sType, methodType);
        for (int img = 0; img < int(m_adjustments.size()); img++) {
          addSolvedBand(*m_adjustments[img], *oNormList[band], img, band);
        }
      }
    }
    catch (IException &e) {
      // Also wraps the zero-gain error of addSolvedBand(), keeping the first error inside the new
      // one.
      throw IException(e, IException::UnclassifiedError,
                       "Unable to calculate the equalization statistics. You may want to try "
                       "another LeastSquares::SolveMethod.",
                       TAVI_FILEINFO);
    }

    // Counts bands of pairs, not pairs: 3 overlapping pairs of 2-band cubes add 6 to the total.
    for (const OverlapStatistics &oStats : overlapList) {
      for (int band = 1; band <= m_maxBand; band++) {
        if (oStats.IsValidOverlap(band)) {
          addValid(1);
        }
        else {
          addInvalid(1);
        }
      }
    }

    // Comes last, because the label records the counts and the solved corrections as they stand at
    // this moment.
    setResults(overlapList);
  }


  void Equalization::addSolvedBand(ImageAdjustment &adjustment,
                                   const OverlapNormalization &solver, int image, int band) {
    const double gain = solver.Gain(unsigned(image));
    // Appended before the test, so a refused gain leaves this list one longer than the other two;
    // bandCount() does not count that band.
    adjustment.addGain(gain);
    if (gain == 0.0) {
      std::cout << image << std::endl;
      std::cout << band << std::endl;
      std::cout << gain << std::endl;
      throw IException(IException::UnclassifiedError,
                       "Calculation for equalization statistics failed. Gain = 0.",
                       TAVI_FILEINFO);
    }
    adjustment.addOffset(solver.Offset(unsigned(image)));
    adjustment.addAverage(solver.Average(unsigned(image)));
  }


  // Starts a new label and then appends one object per overlapping pair after the corrections, so
  // results of an earlier calculation do not pile up.
  void Equalization::setResults(std::vector<OverlapStatistics> &overlapStats) {
    setResults();
    for (const OverlapStatistics &oStats : overlapStats) {
      m_results->addObject(oStats.toPvl());
    }
  }


  void Equalization::setResults() {
    m_results = resultsLabel();
  }


  std::unique_ptr<Pvl> Equalization::resultsLabel() const {
    requireAdjustments("record the equalization statistics");

    std::unique_ptr<Pvl> results(new Pvl);
    results->setTerminator("");

    PvlObject equalInfo("EqualizationInformation");
    // The General group must be the first one: validateInputStatistics() skips group 0 and takes
    // the rest as Normalization groups.
    equalInfo.addGroup(generalGroup("General"));

    for (int img = 0; img < m_imageList.size(); img++) {
      PvlGroup norm("Normalization");
      norm.addComment("Formula: newDN = (oldDN - AVERAGE) * GAIN + AVERAGE + OFFSET");
      norm.addComment("BandN = (GAIN, OFFSET, AVERAGE)");
      // FileName has to stay the first keyword, since an import reads whatever follows it as
      // bands. The text is written as it was listed, and an import looks for that same text.
      norm += PvlKeyword("FileName", m_imageList[img].original());
      for (int band = 1; band <= m_maxBand; band++) {
        norm += bandKeyword(img, band);
      }
      equalInfo.addGroup(norm);
    }

    results->addObject(equalInfo);
    return results;
  }


  //! The overlap counts and the settings of the last calculation.
  PvlGroup Equalization::generalGroup(const QString &name) const {
    PvlGroup general(name);
    general += PvlKeyword("TotalOverlaps", toString(m_validCnt + m_invalidCnt));
    general += PvlKeyword("ValidOverlaps", toString(m_validCnt));
    general += PvlKeyword("InvalidOverlaps", toString(m_invalidCnt));
    general += PvlKeyword("Weighted", m_wtopt ? "true" : "false");
    general += PvlKeyword("MinCount", toString(m_mincnt));
    return general;
  }


  // The order gain, offset, average is the one importStatistics() reads back by position. The band
  // is 1-based in the keyword's name and 0-based in the adjustment.
  PvlKeyword Equalization::bandKeyword(int image, int band) const {
    const ImageAdjustment &adjustment = *m_adjustments[image];
    PvlKeyword keyword("Band" + toString(band));
    keyword.addValue(toString(adjustment.getGain(band - 1), 14));
    keyword.addValue(toString(adjustment.getOffset(band - 1), 14));
    keyword.addValue(toString(adjustment.getAverage(band - 1), 14));
    return keyword;
  }


  // Puts all inputs into one flat group, where the bands after a FileName belong to that file, so
  // the order of the keywords carries the meaning. After an import without any calculation the
  // overlap counts are 0.
  PvlGroup Equalization::getResults() {
    requireAdjustments("log the equalization results");

    PvlGroup results = generalGroup("Results");
    for (int img = 0; img < m_imageList.size(); img++) {
      results += PvlKeyword("FileName", m_imageList[img].toString());
      for (int band = 1; band <= m_maxBand; band++) {
        results += bandKeyword(img, band);
      }
    }
    return results;
  }


  /**
   * Writes what the last calculation recorded. A driver that never
   * calculated writes the corrections it holds now (the last imported),
   * without overlap statistics.
   */
  void Equalization::write(QString outstatsFileName) {
    requireAdjustments("write the equalization statistics [" + outstatsFileName + "]");
    // Written beside the old file and renamed over it, so that a write that
    // fails (a full disk) keeps the statistics a later run may import.
    if (m_results) {
      m_results->replace(outstatsFileName);
    }
    else {
      resultsLabel()->replace(outstatsFileName);
    }
  }


  // Opens the file and leaves the search to the overload, which importStatistics() calls directly
  // with the label it has already read.
  std::vector<int> Equalization::validateInputStatistics(QString instatsFileName) {
    Pvl inStats(instatsFileName);
    return validateInputStatistics(inStats);
  }


  /**
   * The position of the Normalization group that serves each input: the
   * first whose FileName is the input's listed text, so that a file naming
   * an input twice still gives one group per input.
   */
  std::vector<int> Equalization::validateInputStatistics(const Pvl &inStats) {
    const PvlObject &equalInfo = inStats.findObject("EqualizationInformation");
    // One group is taken off for General, so 3 inputs need at least 4 groups. Groups for further
    // files are accepted.
    if (equalInfo.groups() - 1 < m_imageList.size()) {
      throw IException(IException::UserError,
                       "Each input file in the FROM LIST must have a corresponding input file in "
                       "the INPUT STATISTICS.",
                       TAVI_FILEINFO);
    }

    std::vector<int> normIndices;
    for (const FileName &input : m_imageList) {
      const QString fileName = input.original();
      int found = -1;
      // The positions count from the start of the object, General included. For the inputs a.cub
      // and b.cub and a file with General, b.cub and a.cub, the result is 2, 1.
      for (int g = 1; g < equalInfo.groups(); g++) {
        const PvlGroup &normalization = equalInfo.group(g);
        if (normalization.findKeyword("FileName")[0] == fileName) {
          found = g;
          break;
        }
      }
      if (found < 0) {
        throw IException(IException::UserError,
                         "The from list file [" + fileName +
                             "] does not have any corresponding file in the stats list.",
                         TAVI_FILEINFO);
      }
      normIndices.push_back(found);
    }
    return normIndices;
  }


  /**
   * Bands are read by keyword position after FileName. The new corrections
   * are built aside and replace the old ones only once every group has been
   * read, so a file that fails leaves the driver as it was.
   */
  void Equalization::importStatistics(QString instatsFileName) {
    Pvl inStats(instatsFileName);
    const std::vector<int> normIndices = validateInputStatistics(inStats);
    const PvlObject &equalInfo = inStats.findObject("EqualizationInformation");

    std::vector<std::unique_ptr<ImageAdjustment>> imported;
    for (int img = 0; img < m_imageList.size(); img++) {
      const PvlGroup &normalization = equalInfo.group(normIndices[img]);
      // All keywords but FileName count as bands. More bands than the cubes have are accepted and
      // stored; fewer are refused.
      const int bands = normalization.keywords() - 1;
      if (bands < m_maxBand) {
        throw IException(IException::UserError,
                         "The input statistics [" + instatsFileName + "] hold corrections for [" +
                             toString(std::max(bands, 0)) + "] bands of [" +
                             m_imageList[img].original() + "], whose cubes have [" +
                             toString(m_maxBand) + "] bands",
                         TAVI_FILEINFO);
      }

      // The statistics file does not record a solution type, so the imported values are applied
      // with the type this driver was built with.
      std::unique_ptr<ImageAdjustment> adjustment(new ImageAdjustment(m_sType));
      for (int k = 1; k < normalization.keywords(); k++) {
        const PvlKeyword &band = normalization[k];
        const double gain = toDouble(band[0]);
        const double offset = toDouble(band[1]);
        // Such a correction would turn every pixel of the band into NaN.
        if (!std::isfinite(gain) || !std::isfinite(offset)) {
          throw IException(IException::UserError,
                           "The input statistics [" + instatsFileName + "] give band [" +
                               toString(k) + "] of [" + m_imageList[img].original() +
                               "] (keyword [" + band.name() + "]) the gain [" + band[0] +
                               "] and the offset [" + band[1] +
                               "]; gains and offsets must be finite numbers",
                           TAVI_FILEINFO);
        }
        const double average = toDouble(band[2]);
        // So would an average that is no finite number.
        if (!std::isfinite(average)) {
          throw IException(IException::UserError,
                           "The input statistics [" + instatsFileName + "] give band [" +
                               toString(k) + "] of [" + m_imageList[img].original() +
                               "] (keyword [" + band.name() + "]) the average [" + band[2] +
                               "]; averages must be finite numbers",
                           TAVI_FILEINFO);
        }
        adjustment->addGain(gain);
        adjustment->addOffset(offset);
        adjustment->addAverage(average);
      }
      imported.push_back(std::move(adjustment));
    }

    m_adjustments = std::move(imported);
  }


  // Names all the outputs and checks them before the first cube is written, so a bad TO list
  // leaves no partial set of outputs.
  void Equalization::applyCorrection(QString toListName) {
    requireAdjustments("apply the equalization corrections");

    FileList outList;
    // Output i must belong to input i, because the loop below pairs them by index. Overrides of
    // fillOutList() have to keep that order.
    fillOutList(outList, toListName);
    refuseOutputsOverOtherFiles(outList);

    const int images = m_imageList.size();
    for (int img = 0; img < images; img++) {
      ProcessByLine p;
      p.Progress()->SetText("Equalizing Cube " + toString(img + 1) + " of " + toString(images));
      CubeAttributeInput att;
      Cube *inCube = p.SetInputCube(m_imageList[img].expanded(), att);

      const ImageAdjustment *adjustment = m_adjustments[img].get();
      // The correction indexes its lists without a range check, so a cube with more bands than
      // corrections has to stop here. Outputs of earlier images are already written by then.
      if (inCube->bandCount() > adjustment->bandCount()) {
        throw IException(IException::UserError,
                         "The cube [" + m_imageList[img].toString() + "] has [" +
                             toString(inCube->bandCount()) + "] bands, but its corrections cover [" +
                             toString(adjustment->bandCount()) + "]",
                         TAVI_FILEINFO);
      }

      CubeAttributeOutput outAtt;
      p.SetOutputCube(outList[img].expanded(), outAtt, inCube->sampleCount(),
                      inCube->lineCount(), inCube->bandCount());

      ApplyFunctor func(adjustment);
      p.ProcessCube(func, false);
      p.EndProcess();
    }
  }


  /**
   * An output named as any input would take that input's place, before it
   * is read or after: a generated name can be another input's (a.equ.cub
   * beside a.cub), and a TO list can name one. An output named twice would
   * keep only the second input's corrected cube.
   */
  void Equalization::refuseOutputsOverOtherFiles(const FileList &outList) const {
    // Sets, as lists of thousands of images are usual.
    QSet<QString> inputs;
    for (const FileName &input : m_imageList) inputs.insert(input.expanded());
    QSet<QString> outputs;
    for (const FileName &output : outList) {
      const QString name = output.expanded();
      if (inputs.contains(name)) {
        throw IException(IException::UserError,
                         "The output file [" + name +
                             "] is an input file of the FROM LIST, which equalizing would "
                             "write over.",
                         TAVI_FILEINFO);
      }
      if (outputs.contains(name)) {
        throw IException(IException::UserError,
                         "The output file [" + name +
                             "] is named for two input files of the FROM LIST, so the second "
                             "would be written over the first.",
                         TAVI_FILEINFO);
      }
      // Added only after the test, or the name would be found as its own duplicate.
      outputs.insert(name);
    }
  }


  // The completeness check comes first, so that missing statistics are reported as the user's
  // error and only a bad index as the program's. An import with extra bands makes those bands
  // valid here too.
  double Equalization::evaluate(double dn, int imageIndex, int bandIndex) const {
    requireAdjustments("evaluate an equalization correction");
    if (imageIndex < 0 || imageIndex >= int(m_adjustments.size()) || bandIndex < 0 ||
        bandIndex >= m_adjustments[imageIndex]->bandCount()) {
      throw IException(IException::ProgrammerError,
                       "There is no equalization correction for band index [" +
                           toString(bandIndex) + "] of image index [" + toString(imageIndex) + "]",
                       TAVI_FILEINFO);
    }
    return m_adjustments[imageIndex]->evaluate(dn, bandIndex);
  }


  // Complete means a non-empty input list, one adjustment per input and at least the cubes' band
  // count in each. This also refuses what a failed calculation leaves behind. The action is put
  // into the message after "Unable to".
  void Equalization::requireAdjustments(const QString &action) const {
    bool complete = !m_imageList.isEmpty() && int(m_adjustments.size()) == m_imageList.size();
    for (const std::unique_ptr<ImageAdjustment> &adjustment : m_adjustments) {
      complete = complete && adjustment->bandCount() >= m_maxBand;
    }
    if (!complete) {
      throw IException(IException::UserError,
                       "Unable to " + action +
                           " before the equalization statistics are calculated or imported",
                       TAVI_FILEINFO);
    }
  }


  void Equalization::fillOutList(FileList &outList, QString toListName) {
    if (toListName.isEmpty()) {
      generateOutputs(outList);
    }
    else {
      loadOutputs(outList, toListName);
    }
  }


  // Keeps each output beside its input: /data/a.cub gives /data/a.equ.cub.
  void Equalization::generateOutputs(FileList &outList) {
    for (const FileName &input : m_imageList) {
      outList.append(
          FileName(input.path() + "/" + input.baseName() + ".equ." + input.extension()));
    }
  }


  // Uses the positions 0, 1, 2 and so on, which pairs the two lists line by line.
  void Equalization::loadOutputs(FileList &outList, QString toListName) {
    std::vector<int> positions;
    for (int i = 0; i < m_imageList.size(); i++) {
      positions.push_back(i);
    }
    loadOutputs(outList, toListName, positions);
  }


  // Needs one position per input, each inside the TO list. The outputs are appended in input
  // order: with positions 2, 0, 1 the first input gets the third name.
  void Equalization::loadOutputs(FileList &outList, QString toListName,
                                 const std::vector<int> &toListPositions) {
    FileList toList;
    toList.read(FileName(toListName));
    if (toList.size() != m_imageList.size()) {
      throw IException(IException::UserError,
                       "Each input file in the FROM LIST must have a corresponding output file "
                       "in the TO LIST.",
                       TAVI_FILEINFO);
    }
    for (int i = 0; i < m_imageList.size(); i++) {
      const FileName output = toList[toListPositions[i]];
      if (output.expanded() == m_imageList[i].expanded()) {
        throw IException(IException::UserError,
                         "The to list file [" + output.expanded() +
                             "] has the same name as its corresponding from list file.",
                         TAVI_FILEINFO);
      }
      outList.append(output);
    }
  }


  void Equalization::loadHolds(OverlapNormalization *oNorm) {
    for (int hold : m_holdIndices) {
      oNorm->HoldImage(unsigned(hold));
    }
  }


  const FileList &Equalization::getInputs() const {
    return m_imageList;
  }


  // Changes only the name at an existing position; the band counts and mappings are not compared
  // again, and the corrections stay as they are.
  void Equalization::setInput(int index, QString value) {
    m_imageList[index] = FileName(value);
  }


  void Equalization::clearAdjustments() {
    m_adjustments.clear();
  }


  // Takes ownership of the adjustment. Its place in the list is its image index, so adjustments
  // must be added in input order.
  void Equalization::addAdjustment(ImageAdjustment *adjustment) {
    m_adjustments.emplace_back(adjustment);
  }


  void Equalization::addValid(int count) {
    m_validCnt += count;
  }


  void Equalization::addInvalid(int count) {
    m_invalidCnt += count;
  }
}
