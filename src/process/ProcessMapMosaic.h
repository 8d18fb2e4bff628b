#ifndef ProcessMapMosaic_h
#define ProcessMapMosaic_h

#include <QString>

#include "ProcessMosaic.h"

namespace Tavi {
  class Buffer;
  class CubeAttributeOutput;
  class FileList;
  class PvlGroup;

  /**
   * Mosaics of map-projected cubes. The output forms create the mosaic
   * file, sized and placed in map coordinates so that it covers a list of
   * inputs, a requested ground range or a map template's Mapping group,
   * fill it with Null and store its Mapping group; or they open an existing
   * mosaic. StartProcess then places one input at a time: the input's
   * projection must equal the mosaic's, the map position of its first pixel
   * gives the mosaic sample and line, and an input that crosses the seam of
   * an equatorial cylindrical mosaic is placed once per turn round the body.
   * Every option of ProcessMosaic applies.
   *
   * Each output form has a ring-plane twin, named with the prefix Rings.
   */
  class ProcessMapMosaic : public ProcessMosaic {
    public:
      ProcessMapMosaic();
      ~ProcessMapMosaic() override;

      using ProcessMosaic::SetInputCube;
      using ProcessMosaic::SetOutputCube;
      using ProcessMosaic::StartProcess;

      //! Opens an existing mosaic file.
      Cube *SetOutputCube(const QString &mosaicFile) override;
      //! A mosaic covering every cube of the list, which must share one projection.
      virtual Cube *SetOutputCube(FileList &inputs, CubeAttributeOutput &attribute,
                                  const QString &mosaicFile);
      //! A mosaic of the list's projection over a ground range.
      virtual Cube *SetOutputCube(FileList &inputs, double minLat, double maxLat, double minLon,
                                  double maxLon, CubeAttributeOutput &attribute,
                                  const QString &mosaicFile);
      //! A mosaic of the input's projection over projection x and y (meters).
      virtual Cube *SetOutputCube(const QString &inputFile, double xmin, double xmax,
                                  double ymin, double ymax, double minLat, double maxLat,
                                  double minLon, double maxLon, int bands,
                                  CubeAttributeOutput &attribute, const QString &mosaicFile,
                                  bool groundRange);
      //! A mosaic sized by a Mapping group (a map template), with the input's bands.
      virtual Cube *SetOutputCube(const QString &inputFile, PvlGroup mapping,
                                  CubeAttributeOutput &attribute, const QString &mosaicFile);
      //! Always refused: inputs are named to StartProcess.
      virtual Cube *SetInputCube();
      //! Places one input; false when it does not overlap the mosaic.
      virtual bool StartProcess(QString inputFile);

      Cube *RingsSetOutputCube(const QString &mosaicFile);
      Cube *RingsSetOutputCube(FileList &inputs, CubeAttributeOutput &attribute,
                               const QString &mosaicFile);
      Cube *RingsSetOutputCube(FileList &inputs, double minRingRadius, double maxRingRadius,
                               double minRingLongitude, double maxRingLongitude,
                               CubeAttributeOutput &attribute, const QString &mosaicFile);
      Cube *RingsSetOutputCube(const QString &inputFile, double xmin, double xmax, double ymin,
                               double ymax, double minRingRadius, double maxRingRadius,
                               double minRingLongitude, double maxRingLongitude, int bands,
                               CubeAttributeOutput &attribute, const QString &mosaicFile);
      Cube *RingsSetOutputCube(const QString &inputFile, PvlGroup mapping,
                               CubeAttributeOutput &attribute, const QString &mosaicFile);

      static void FillNull(Buffer &data);

    private:
      Cube *openExisting(const QString &mosaicFile, bool rings);
      Cube *fromMapping(const QString &inputFile, PvlGroup mapping,
                        CubeAttributeOutput &attribute, const QString &mosaicFile,
                        bool rings);
      Cube *fromCoordinates(const QString &inputFile, double xmin, double xmax, double ymin,
                            double ymax, const double range[4], int bands,
                            CubeAttributeOutput &attribute, const QString &mosaicFile,
                            bool groundRange, bool rings);
      Cube *fromList(FileList &inputs, CubeAttributeOutput &attribute, const QString &mosaicFile,
                     bool rings);
      Cube *fromListOverRange(FileList &inputs, const double range[4],
                              CubeAttributeOutput &attribute, const QString &mosaicFile,
                              bool rings);
      //! Creates the mosaic file filled with Null and holding the Mapping group.
      void createMosaicFile(const QString &inputFile, bool inputAttributes,
                            bool propagateNothing, int inputBands, int samples, int lines,
                            const PvlGroup &mapping, CubeAttributeOutput &attribute,
                            const QString &mosaicFile);
      //! Opens the mosaic for placing inputs, as the process's one output.
      Cube *openForPlacing(const QString &mosaicFile);
      //! An origin band with tracking, a count band per band with averaging.
      int mosaicBands(int inputBands) const;

      bool m_createMosaic;
  };
}

#endif
