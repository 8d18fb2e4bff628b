#ifndef ProcessGroundPolygons_h
#define ProcessGroundPolygons_h

#include <memory>
#include <vector>

#include <QString>

#include "ProcessPolygons.h"

namespace Tavi {
  class CubeAttributeOutput;
  class Pvl;
  class TProjection;
  class UniversalGroundMap;

  /**
   * Rasterises polygons given in latitude and longitude (degrees, universal)
   * into average and count cubes, as ProcessPolygons does for pixel
   * coordinates. A ground map over a camera cube, or over the map a Mapping
   * group defines, turns each vertex into an output sample and line; a
   * vertex it cannot place is left out of the ring. A polygon whose edges
   * jump across the 0/360 meridian is cut there and each piece rasterised.
   * On a map, each polygon (each piece) lies where the map's longitude
   * range holds it, whichever side of the map's own domain seam that is.
   */
  class ProcessGroundPolygons : public ProcessPolygons {
    public:
      ProcessGroundPolygons();
      ~ProcessGroundPolygons() override;

      using ProcessPolygons::AppendOutputCube;
      using ProcessPolygons::SetStatCubes;

      //! Cubes shaped like the named cube (its labels carried over), mapped through its geometry.
      void SetStatCubes(const QString &averageFile, const QString &countFile,
                        CubeAttributeOutput &attribute, QString &cubeName);
      //! Cubes over the map the label's Mapping group defines, with that many bands.
      void SetStatCubes(const QString &averageFile, const QString &countFile,
                        CubeAttributeOutput &attribute, Pvl &mapping, int bands);
      //! The same for the file a program parameter names; the count cube is its name + "-count-".
      void SetStatCubes(const QString &parameter, QString &cubeName);
      void SetStatCubes(const QString &parameter, Pvl &mapping, int bands);

      //! Existing cubes, mapped through the named cube's geometry.
      void AppendOutputCube(QString &cubeName, const QString &averageFile,
                            const QString &countFile);

      //! Latitudes and longitudes to the converted samples and lines; refused points are dropped.
      void Convert(std::vector<double> &latitudes, std::vector<double> &longitudes);

      //! Latitudes, longitudes and one value per band; cut at the 0/360 meridian when it jumps it.
      void Rasterize(std::vector<double> &latitudes, std::vector<double> &longitudes,
                     std::vector<double> &values);
      //! Latitudes, longitudes, a band and its one value; not cut at the meridian.
      void Rasterize(std::vector<double> &latitudes, std::vector<double> &longitudes, int &band,
                     double &value);

      void EndProcess() override;
      void Finalize() override;

    private:
      //! The ground map of a cube opened for it alone, the camera tried first.
      void groundMapOf(const QString &cubeName);
      //! The map the ground map converts through, when a map with a longitude range does.
      TProjection *mapOfTheGround() const;

      std::unique_ptr<UniversalGroundMap> m_groundMap;
      std::vector<double> m_convertedSamples;
      std::vector<double> m_convertedLines;
  };
}

#endif
