#ifndef ControlNetVersioner_h
#define ControlNetVersioner_h

#include <string>

#include <QString>

namespace Tavi {
  class ControlNetFileV0002;
  class ControlPointFileEntryV0002;
  class ControlPointFileEntryV0002_Measure;
  class FileName;
  class Pvl;
  class PvlContainer;
  class PvlObject;

  /**
   * Tells the six stored forms of a control network apart (binary versions
   * 1 and 2, PVL text of versions 1 to 4) and reads each into the
   * in-memory network of version 2, and writes that network as binary
   * version 2 or as PVL text of version 3. Older PVL networks, and binary
   * version 1 through its PVL rendering, climb one version at a time to
   * PVL version 4, which is then converted into messages. A PVL network
   * written here therefore passes the step from 3 to 4 when it is read.
   *
   * Only static operations and no state. Every network returned is new and
   * owned by the caller. The upgrade steps change the PVL object they are
   * given, a working copy of what was read.
   */
  class ControlNetVersioner {
    public:
      static ControlNetFileV0002 *Read(const FileName &file);
      static void Write(const FileName &file, const ControlNetFileV0002 &network,
                        bool pvl = false);

      static ControlNetFileV0002 *ReadBinaryNetwork(const Pvl &label, const FileName &file);
      static ControlNetFileV0002 *ReadPvlNetwork(Pvl network);

      static void ConvertVersion1ToVersion2(PvlObject &network);
      static void ConvertVersion2ToVersion3(PvlObject &network);
      static void ConvertVersion3ToVersion4(PvlObject &network);
      static ControlNetFileV0002 *LatestPvlToBinary(PvlObject &network);

      /**
       * Moves the first keyword of the name, when the container has one, into
       * the message's field: its first value as text, as a number, or as a
       * flag that only "true" and "yes" (any case) set. The keyword is
       * deleted once its value is read, whatever a flag reads.
       */
      static void Copy(PvlContainer &container, QString keyName, ControlPointFileEntryV0002 &point,
                       void (ControlPointFileEntryV0002::*setter)(bool));
      static void Copy(PvlContainer &container, QString keyName, ControlPointFileEntryV0002 &point,
                       void (ControlPointFileEntryV0002::*setter)(double));
      static void Copy(PvlContainer &container, QString keyName, ControlPointFileEntryV0002 &point,
                       void (ControlPointFileEntryV0002::*setter)(const std::string &));
      static void Copy(PvlContainer &container, QString keyName,
                       ControlPointFileEntryV0002_Measure &measure,
                       void (ControlPointFileEntryV0002_Measure::*setter)(bool));
      static void Copy(PvlContainer &container, QString keyName,
                       ControlPointFileEntryV0002_Measure &measure,
                       void (ControlPointFileEntryV0002_Measure::*setter)(double));
      static void Copy(PvlContainer &container, QString keyName,
                       ControlPointFileEntryV0002_Measure &measure,
                       void (ControlPointFileEntryV0002_Measure::*setter)(const std::string &));
  };
}

#endif
