#ifndef ControlNetFile_h
#define ControlNetFile_h

namespace Tavi {
  class FileName;
  class Pvl;

  /**
   * A control network as one stored version holds it: filled from a file
   * whose label has already been read, written back in its own layout, and
   * rendered as a PVL control network. ControlNetVersioner picks the
   * version by the file's label and brings every older one up to the
   * current in-memory form; the file objects themselves know only their own
   * layout.
   */
  class ControlNetFile {
    public:
      virtual ~ControlNetFile();

      virtual void Read(const Pvl &label, const FileName &file) = 0;
      virtual void Write(const FileName &file) const = 0;
      virtual Pvl toPvl() const = 0;
  };
}

#endif
