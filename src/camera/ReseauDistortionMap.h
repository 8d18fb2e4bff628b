#ifndef ReseauDistortionMap_h
#define ReseauDistortionMap_h

#include <vector>

#include <QString>

#include "CameraDistortionMap.h"

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * The distortion of a camera whose faceplate carries a grid of reseau
   * marks: their nominal (master) positions come from the instrument's
   * reseau data file, their positions as found in the image (refined) from
   * the cube label's Reseaus group. Around each point a weighted affine fit
   * between the five nearest refined and master reseaus moves it from the
   * raw image to the undistorted one, or back.
   *
   * A conversion fails, without an error, when the five nearest reseaus lie
   * too close to one line or column to fix a plane, or when the result falls
   * outside the image it lands in.
   */
  class ReseauDistortionMap : public CameraDistortionMap {
    public:
      //! Refuses inconsistent reseau arrays before it registers with the camera.
      ReseauDistortionMap(Camera *parent, Pvl &labels, const QString &reseauFile);

      bool SetFocalPlane(double dx, double dy) override;
      bool SetUndistortedFocalPlane(double ux, double uy) override;

    private:
      //! The reseaus as sample and line pairs, in one image's pixels.
      struct Positions {
        std::vector<double> samples;
        std::vector<double> lines;
      };

      //! What the data file and the label give.
      struct Reseaus {
        Positions refined;
        Positions master;
        double distortedLines = 0.0;
        double distortedSamples = 0.0;
        double undistortedLines = 0.0;
        double undistortedSamples = 0.0;
      };

      /**
       * Reading comes first: the base registers the map with the camera,
       * which would keep a map whose construction then failed.
       */
      ReseauDistortionMap(Camera *parent, Reseaus reseaus);
      static Reseaus readReseaus(Pvl &labels, const QString &reseauFile);
      //! The Sample and Line arrays of a group, which must be as long as each other.
      static Positions positionsOf(const PvlGroup &group, const QString &which);

      /**
       * The position in the other set of (sample, line) of the reference
       * set; onReseau tells that it is a reseau's own other position.
       */
      bool localFit(double sample, double line, const Positions &reference,
                    const Positions &other, double &outSample, double &outLine,
                    bool &onReseau) const;
      //! The five nearest reseaus, nearest first; ties go to the lower index.
      std::vector<int> nearestFive(double sample, double line, const Positions &reference,
                                   std::vector<double> &distances) const;
      bool spreadEnough(const std::vector<int> &picked) const;

      Positions m_refined;
      Positions m_master;
      double m_distortedLines;
      double m_distortedSamples;
      double m_undistortedLines;
      double m_undistortedSamples;
      int m_numberReseaus;
      //! Millimetres per pixel.
      double m_pixelPitch;
  };
}

#endif
