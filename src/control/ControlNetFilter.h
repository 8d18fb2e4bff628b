#ifndef ControlNetFilter_h
#define ControlNetFilter_h

#include <fstream>
#include <functional>

#include <QString>

#include "ControlNetStatistics.h"
#include "SerialNumberList.h"

namespace Tavi {
  class ControlMeasure;
  class ControlPoint;
  class PvlGroup;
  class SurfacePoint;

  /**
   * Narrows a control network and its image list by filter definitions:
   * each call takes one definition group, removes from the caller's network
   * the points (point filters) or the measures of the images (image filters)
   * that fail it, and refreshes the image statistics so that the next filter
   * sees the reduced network. Only a call with `lastFilter` true writes to
   * the report file, so the report describes what the final filter kept.
   *
   * The statistics' own image list keeps every image, so file names of
   * removed images can still be looked up; the filter's list shrinks as the
   * image filters remove images. Edit locks protect nothing: locked points
   * and measures are unlocked to be removed, and points that only lose
   * measures are locked again. The network stays the caller's.
   */
  class ControlNetFilter : public ControlNetStatistics {
    public:
      ControlNetFilter(ControlNet *net, QString &serialNumFile, Progress *progress = nullptr);
      ~ControlNetFilter();

      ControlNetFilter(const ControlNetFilter &) = delete;
      ControlNetFilter &operator=(const ControlNetFilter &) = delete;

      //! Opens the report; a file that cannot be opened drops every row silently.
      void SetOutputFile(QString outputFile);

      void PointIDFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointGoodnessOfFitFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointPropertiesFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointResMagnitudeFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointEditLockFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointNumMeasuresEditLockFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointMeasuresFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointMeasurePropertiesFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointPixelShiftFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointCubeNamesFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointLatLonFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void PointDistanceFilter(const PvlGroup &pvlGroup, bool lastFilter);

      void CubeConvexHullFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void CubeNumPointsFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void CubeNameExpressionFilter(const PvlGroup &pvlGroup, bool lastFilter);
      void CubeDistanceFilter(const PvlGroup &pvlGroup, bool lastFilter);

      void PointStatsHeader();
      void CubeStatsHeader();
      void PointStats(const ControlPoint &point);
      void PrintCubeFileSerialNum(const ControlMeasure &measure);

      void FilterOutPoint(int pointIndex);
      void FilterOutMeasuresBySerialNum(QString serialNum);

      //! Ground positions computed through cameras by the position filters so far.
      int groundPositionsComputed() const { return m_groundPositionsComputed; }
      //! Positions are computed once per pass (the default) or anew for every pair.
      void setGroundPositionCaching(bool cache) { m_cacheGroundPositions = cache; }

    private:
      //! Walks the points from the last down, removing those not kept, writing the rows of the rest.
      void pointPass(bool writeRows, const std::function<bool(const ControlPoint &)> &keep,
                     const std::function<void(const ControlPoint &)> &row);
      void measureValueFilter(double lessThan, double greaterThan,
                              double (ControlMeasure::*value)() const, const char *title,
                              bool lastFilter);
      void measureCountFilter(int lessThan, int greaterThan, int (ControlPoint::*count)() const,
                              const char *titles, bool lastFilter);
      //! Keeps the listed images whose statistic lies within the bounds.
      void imageStatFilter(double lessThan, double greaterThan, int stat, bool lastFilter);
      //! ", " and the measure's ignored, edit-lock and reference flags.
      void measureFlags(const ControlPoint &point, const ControlMeasure &measure);
      SurfacePoint groundPosition(const ControlPoint &point);
      void imageRow(const QString &serialNum);
      void line();
      std::ofstream &out() { return m_outputStream; }

      std::ofstream m_outputStream;
      SerialNumberList m_filteredSerialNumList;
      int m_groundPositionsComputed = 0;
      bool m_cacheGroundPositions = true;
  };
}

#endif
