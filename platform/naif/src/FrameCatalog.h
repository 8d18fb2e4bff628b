#ifndef FrameCatalog_h
#define FrameCatalog_h

#include <cstdint>
#include <string>
#include <unordered_map>

namespace TaviNaif {

class BodyNameTable;
class KernelPool;

// What the frame routines know of every frame: its name and ID, its centre
// (the body whose light time a non-inertial frame is evaluated at), its
// class and its class ID. The built-in inertial and body-fixed frames come
// first and cannot be redefined; the others come from frame kernel
// variables (FRAME_<name>, FRAME_<id>_NAME, _CLASS, _CLASS_ID, _CENTER).
// Lookups are remembered until the pool changes.
class FrameCatalog {
 public:
  enum Class { Inertial = 1, BodyFixed = 2, Pointing = 3, FixedOffset = 4, Dynamic = 5 };

  struct Frame {
    int id = 0;
    std::string name;
    int centre = 0;
    int frameClass = 0;
    int classId = 0;
  };

  // Forgets what was looked up when the pool has changed since.
  void update(const KernelPool &pool, const BodyNameTable &bodies);

  // Null when no frame has the ID; a kernel frame missing one of its
  // variables is a ToolkitError. The frame stays valid until the pool changes.
  const Frame *find(int id);
  // The ID of a name (case and blanks around it do not matter), or 0.
  int idOf(const std::string &name);
  // The frame a body is associated with: OBJECT_<id>_FRAME or
  // OBJECT_<name>_FRAME, else its built-in IAU_ frame.
  const Frame *frameOfBody(int body);

 private:
  bool kernelFrame(int id, Frame &frame) const;
  int frameNamedIn(const std::string &variable);

  const KernelPool *m_pool = nullptr;
  const BodyNameTable *m_bodies = nullptr;
  uint64_t m_generation = UINT64_MAX;
  // Every ID looked up; an unknown one holds a frame of ID 0.
  std::unordered_map<int, Frame> m_byId;
  // Every name looked up, as it was written and as it compares.
  std::unordered_map<std::string, int> m_byName;
};

}

#endif
