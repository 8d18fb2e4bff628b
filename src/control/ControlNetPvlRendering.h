#ifndef ControlNetPvlRendering_h
#define ControlNetPvlRendering_h

#include <string>

#include <QString>

namespace Tavi {
  class PvlContainer;
  class PvlKeyword;
  class PvlObject;

  /**
   * The pieces that the PVL renderings of both binary versions share: the
   * network's header keywords, numbers at 14 significant digits, flags
   * written only when true, the a priori sources by the names of their
   * file values, and covariance lists. Both schemas store these alike, so
   * a network of either version says them in the same words.
   */
  class ControlNetPvlRendering {
    public:
      //! Message bytes as text, one character per byte.
      static QString text(const std::string &bytes);
      static QString number(double value);

      //! The six header keywords in their order, then Version.
      static void addHeader(PvlObject &network, const std::string &networkId,
                            const std::string &targetName, const std::string &userName,
                            const std::string &created, const std::string &lastModified,
                            const std::string &description, const QString &version);

      //! "True" under the name when the flag is set; nothing otherwise.
      static void addFlag(PvlContainer &container, const QString &name, bool flag);

      //! AprioriXYZSource and AprioriRadiusSource as far as text names them, with their files.
      static void addSources(PvlObject &point, int surfacePointSource, const std::string *surfacePointFile,
                             int radiusSource, const std::string *radiusFile);

      /**
       * The first six values of a covariance list as one keyword. A list
       * of one to five values is no covariance: an input/output error
       * naming the point.
       */
      static PvlKeyword covariance(const QString &name, const double *values, int count,
                                   const QString &pointId);
  };
}

#endif
