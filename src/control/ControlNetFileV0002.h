#ifndef ControlNetFileV0002_h
#define ControlNetFileV0002_h

#include <memory>
#include <vector>

#include "ControlNetFile.h"

namespace Tavi {
  class ControlNetFileInput;
  class ControlNetFileHeaderV0002;
  class ControlPointFileEntryV0002;

  /**
   * The in-memory control network of version 2: one header message and one
   * point message per control point, in network order. Every reader of
   * network files ends with one of these and every writer starts from one;
   * the network model fills it before a save and builds its points from it
   * after a load. It reads and writes binary version 2 files: a PVL label
   * in the first 65,536 bytes, then the header message, then the point
   * messages back to back, each delimited by the size the header lists for
   * it.
   *
   * The object owns both the header and the point messages; the accessors
   * hand out references into them, which stay valid while the object
   * lives. Write refills the header's point sizes and changes nothing else.
   */
  class ControlNetFileV0002 : public ControlNetFile {
    public:
      ControlNetFileV0002();
      ~ControlNetFileV0002() override;

      ControlNetFileV0002(const ControlNetFileV0002 &) = delete;
      ControlNetFileV0002 &operator=(const ControlNetFileV0002 &) = delete;

      ControlNetFileHeaderV0002 &HeaderMessage();
      const ControlNetFileHeaderV0002 &HeaderMessage() const;
      std::vector<ControlPointFileEntryV0002> &PointMessages();
      const std::vector<ControlPointFileEntryV0002> &PointMessages() const;

      void Read(const Pvl &label, const FileName &file) override;
      //! Reads the messages through the file the label was read through, named file.
      void Read(const Pvl &label, ControlNetFileInput &input, const FileName &file);
      void Write(const FileName &file) const override;
      Pvl toPvl() const override;

    private:
      std::unique_ptr<ControlNetFileHeaderV0002> p_networkHeader;
      std::unique_ptr<std::vector<ControlPointFileEntryV0002>> p_controlPoints;
  };
}

#endif
