#ifndef ControlNetFileV0001_h
#define ControlNetFileV0001_h

#include <memory>

#include "ControlNetFile.h"

namespace Tavi {
  class ControlNetFileInput;
  class ControlNetFileProtoV0001;
  class ControlNetLogDataProtoV0001;

  /**
   * A binary control network file of version 1, which is read and upgraded
   * but never written: the whole network in one message and the measure
   * logs in a second, whose points and measures parallel the network's.
   * The label names where each message lies. Its PVL rendering is a
   * network of PVL version 1, from which the upgrades take it on.
   *
   * The object owns both messages.
   */
  class ControlNetFileV0001 : public ControlNetFile {
    public:
      ControlNetFileV0001();
      ~ControlNetFileV0001() override;

      ControlNetFileV0001(const ControlNetFileV0001 &) = delete;
      ControlNetFileV0001 &operator=(const ControlNetFileV0001 &) = delete;

      void Read(const Pvl &label, const FileName &file) override;
      //! Reads the messages through the file the label was read through, named file.
      void Read(const Pvl &label, ControlNetFileInput &input, const FileName &file);
      //! Does nothing: version 1 is never written.
      void Write(const FileName &file) const override;
      Pvl toPvl() const override;

    private:
      std::unique_ptr<ControlNetFileProtoV0001> p_network;
      std::unique_ptr<ControlNetLogDataProtoV0001> p_logData;
  };
}

#endif
