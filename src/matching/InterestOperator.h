#ifndef InterestOperator_h
#define InterestOperator_h

#include <memory>
#include <vector>

#include <QString>

#include "ControlNetValidMeasure.h"
#include "ImageOverlapSet.h"
#include "PvlGroup.h"
#include "SpecialPixel.h"

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  class Chip;
  class ControlMeasure;
  class ControlNet;
  class ControlPoint;
  class Cube;
  class PvlObject;
  class UniversalGroundMap;

  //! The outcome of one measure's interest search.
  struct InterestResults {
    QString serialNumber;
    double interest = Null;
    double bestSample = Null;
    double bestLine = Null;
    double originalSample = Null;
    double originalLine = Null;
    double emissionAngle = 135.0;
    double incidenceAngle = 135.0;
    double dnValue = ValidMinimum;
    double resolution = 1.7976931348623157e308;
    bool valid = false;
    int deltaSample = 0;
    int deltaLine = 0;
  };

  /**
   * The base of the interest operators: a concrete operator rates a window
   * of DNs (Interest), and this class searches a square neighbourhood of a
   * start position for the best-rated window whose position passes the
   * standard validation of the base. It searches around a cube position,
   * around one measure, over every measure of a point, and chooses the
   * reference measures of a whole network (FindRefpick).
   *
   * The operator owns its clip polygon, its overlaps and one results record
   * per measure of the point in work; cubes stay open in the base's cube
   * manager across measures and points. One operator serves one thread.
   *
   * Definition sizes are untrusted: Samples and Lines of at least 1, deltas
   * of at least 0, each side of the search chip at most 65,535 and a chip of
   * at most 2^26 values, checked in 64 bits before anything is allocated.
   */
  class InterestOperator : public ControlNetValidMeasure {
    public:
      explicit InterestOperator(Pvl &definition);
      ~InterestOperator() override;

      void FindRefpick(ControlNet &net) override;
      //! Whether first is at least as good as second; larger is better here.
      virtual bool CompareInterests(double first, double second);
      //! The interest of a window, or Null when it has none.
      virtual double Interest(Chip &window) = 0;
      //! Samples and lines added once to each side length of every rated window.
      virtual int Padding();

      PvlGroup Operator() const { return m_operatorGroup; }
      void SetClipPolygon(const geos::geom::MultiPolygon &polygon);
      void InitInterestOptions();
      void InitInterestResults(int index);
      void Parse(Pvl &definition);

      bool Operate(Cube &cube, UniversalGroundMap &groundMap, int sample, int line);
      void Operate(ControlNet &net, QString serialNumberListFile, QString overlapListFile);

      bool InterestByMeasure(int index, ControlMeasure &measure, Cube &cube);
      int InterestByPoint(ControlPoint &point);

      //! The point's overlap in longitude and latitude; the operator or its set keeps it.
      const geos::geom::MultiPolygon *FindOverlap(ControlPoint &point);
      //! The intersection of the footprints of the point's cubes; the caller owns it.
      geos::geom::MultiPolygon *FindOverlapByImageFootPrint(ControlPoint &point);

      void ProcessLocked_Point_Reference(ControlPoint &point, PvlObject &pointDetails,
                                         int &measuresModified);

      void addGroup(PvlObject &object);

      double InterestAmount() const { return m_interestAmount; }
      double BestSample() const { return m_bestSample; }
      double BestLine() const { return m_bestLine; }
      double MinimumInterest() const { return m_minimumInterest; }
      const std::vector<InterestResults> &Results() const { return m_results; }

    protected:
      double m_worstInterest;
      double m_interestAmount;
      geos::geom::MultiPolygon *m_clipPolygon;
      PvlGroup m_operatorGroup;
      double m_bestSample;
      double m_bestLine;
      double m_minimumInterest;
      ImageOverlapSet m_overlaps;
      bool m_overlapsLoaded;
      int m_deltaSample;
      int m_deltaLine;
      int m_lines;
      int m_samples;
      std::vector<InterestResults> m_results;

    private:
      QString m_definitionFileName;
      std::unique_ptr<geos::geom::MultiPolygon> m_footprintOverlap;
      //! Record index of the results; an index outside them is a programmer error.
      InterestResults &result(int index);
      //! Searches around a start position; chip is a new chip, sized and loaded here.
      bool searchWindows(Cube &cube, double startSample, double startLine,
                         const ControlMeasure *measure, InterestResults *record, Chip &chip);
  };
}

#endif
