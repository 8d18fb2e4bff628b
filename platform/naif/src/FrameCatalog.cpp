/*
 * Answers what a frame ID or name stands for by asking the built-in tables first and the kernel
 * pool second, and remembers the answer, including that a frame is unknown. FrameCatalog::update
 * must run before the lookups, because it supplies the pool and the body table they read; it also
 * drops the remembered answers when the pool's generation number has moved. Lookups by name yield
 * an ID, and lookups by body go through such an ID or the built-in table to the same cached Frame
 * records that a lookup by ID returns.
 */
#include "FrameCatalog.h"

#include <cmath>
#include <vector>

#include "BodyNameTable.h"
#include "InertialFrames.h"
#include "KernelPool.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

struct BuiltInFrame {
  int id;
  std::string name;
  int frameClass;
  int classId;
  int centre;
};

// The body-fixed frames every toolkit knows; the centre and the class ID of
// an IAU_ frame are the body. EARTH_FIXED is a fixed offset whose rotation a
// kernel gives; ITRF93 takes its data from the binary PCK body frame 3000.
const std::vector<BuiltInFrame> &builtInFrames() {
  // Built once, on the first call, and constant afterwards. The order of entries matters:
  // frameOfBody takes the first body-fixed entry centred on a body, so for 399 it meets IAU_EARTH
  // before ITRF93.
  static const std::vector<BuiltInFrame> table = [] {
    std::vector<BuiltInFrame> frames;
    const char *barycentres[] = {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER",
                                 "SATURN",  "URANUS", "NEPTUNE", "PLUTO"};
    auto add = [&frames](int id, const std::string &name, int body) {
      frames.push_back(BuiltInFrame{id, name, 2, body, body});
    };
    for (int i = 0; i < 9; ++i) {
      add(10001 + i, std::string("IAU_") + barycentres[i] + "_BARYCENTER", i + 1);
    }
    add(10010, "IAU_SUN", 10);
    const int planets[] = {199, 299, 399, 499, 599, 699, 799, 899, 999};
    // Frame IDs run on while the body IDs come from the list: i = 3 gives frame 10014, IAU_MARS,
    // for body 499.
    for (int i = 0; i < 9; ++i) {
      add(10011 + i, std::string("IAU_") + (i == 2 ? "EARTH" : barycentres[i]), planets[i]);
    }
    // A stretch in which frame IDs and body IDs both rise by one per name. DEIMOS, second in its
    // run, gets frame 10022 and body 402. Where either sequence jumps, as for PAN, a new run is
    // needed; a name inserted in the middle would shift the ones after it.
    struct Run {
      int firstId;
      int firstBody;
      std::vector<const char *> names;
    };
    const Run runs[] = {
      {10020, 301, {"MOON"}},
      {10021, 401, {"PHOBOS", "DEIMOS"}},
      {10023, 501, {"IO", "EUROPA", "GANYMEDE", "CALLISTO", "AMALTHEA", "HIMALIA", "ELARA", "PASIPHAE", "SINOPE",
                    "LYSITHEA", "CARME", "ANANKE", "LEDA", "THEBE", "ADRASTEA", "METIS"}},
      {10039, 601, {"MIMAS", "ENCELADUS", "TETHYS", "DIONE", "RHEA", "TITAN", "HYPERION", "IAPETUS", "PHOEBE",
                    "JANUS", "EPIMETHEUS", "HELENE", "TELESTO", "CALYPSO", "ATLAS", "PROMETHEUS", "PANDORA"}},
      {10056, 701, {"ARIEL", "UMBRIEL", "TITANIA", "OBERON", "MIRANDA", "CORDELIA", "OPHELIA", "BIANCA",
                    "CRESSIDA", "DESDEMONA", "JULIET", "PORTIA", "ROSALIND", "BELINDA", "PUCK"}},
      {10071, 801, {"TRITON", "NEREID", "NAIAD", "THALASSA", "DESPINA", "GALATEA", "LARISSA", "PROTEUS"}},
      {10079, 901, {"CHARON"}},
      {10082, 618, {"PAN"}},
      {10086, 517, {"CALLIRRHOE", "THEMISTO", "MAGACLITE", "TAYGETE", "CHALDENE", "HARPALYKE", "KALYKE",
                    "IOCASTE", "ERINOME", "ISONOE", "PRAXIDIKE"}},
    };
    for (const Run &run : runs) {
      for (size_t i = 0; i < run.names.size(); ++i) {
        add(run.firstId + static_cast<int>(i), std::string("IAU_") + run.names[i], run.firstBody + static_cast<int>(i));
      }
    }
    const std::pair<int, const char *> smallBodies[] = {
      {9511010, "GASPRA"},  {2431010, "IDA"},    {2000433, "EROS"},    {1000005, "BORRELLY"},
      {1000093, "TEMPEL_1"}, {2000004, "VESTA"}, {2025143, "ITOKAWA"}, {2000001, "CERES"},
      {2000002, "PALLAS"},  {2000021, "LUTETIA"}, {2000511, "DAVIDA"}, {2002867, "STEINS"},
      {2101955, "BENNU"}};
    // Pairs by position with smallBodies, so both arrays and the loop bound of 13 have to change
    // together.
    const int smallBodyIds[] = {10083, 10084, 10085, 10097, 10098, 10099, 10100, 10101, 10102, 10103, 10104,
                                10105, 10106};
    for (size_t i = 0; i < 13; ++i) {
      add(smallBodyIds[i], std::string("IAU_") + smallBodies[i].second, smallBodies[i].first);
    }
    frames.push_back(BuiltInFrame{10081, "EARTH_FIXED", 4, 10081, 399});
    frames.push_back(BuiltInFrame{13000, "ITRF93", 2, 3000, 399});
    return frames;
  }();
  return table;
}

// Fills the frame only when it returns true. For an inertial frame the class ID equals the frame
// ID and the centre is 0.
bool builtIn(int id, FrameCatalog::Frame &frame) {
  if (InertialFrames::isInertial(id)) {
    frame = FrameCatalog::Frame{id, InertialFrames::name(id), 0, FrameCatalog::Inertial, id};
    return true;
  }
  for (const BuiltInFrame &entry : builtInFrames()) {
    if (entry.id == id) {
      frame = FrameCatalog::Frame{id, entry.name, entry.centre, entry.frameClass, entry.classId};
      return true;
    }
  }
  return false;
}

// Compares exactly, so the name must already be trimmed and in upper case. A result of 0 means no
// built-in frame has it.
int builtInId(const std::string &upperName) {
  int inertial = InertialFrames::idOf(upperName);
  if (inertial != 0) {
    return inertial;
  }
  for (const BuiltInFrame &entry : builtInFrames()) {
    if (upperName == entry.name) {
      return entry.id;
    }
  }
  return 0;
}

}

void FrameCatalog::update(const KernelPool &pool, const BodyNameTable &bodies) {
  m_pool = &pool;
  m_bodies = &bodies;
  // The generation starts at UINT64_MAX, so a first call with an ordinary generation number clears
  // and records it. Clearing ends the life of the Frame pointers that find has handed out.
  if (m_generation == pool.generation()) {
    return;
  }
  m_generation = pool.generation();
  m_byId.clear();
  m_byName.clear();
}

const FrameCatalog::Frame *FrameCatalog::find(int id) {
  auto known = m_byId.find(id);
  if (known == m_byId.end()) {
    Frame frame;
    // Built-in frames are tried first, which is what keeps a kernel from redefining them. If
    // kernelFrame throws, nothing is stored, and the next lookup of the ID tries again.
    if (!builtIn(id, frame) && !kernelFrame(id, frame)) {
      frame = Frame();
    }
    known = m_byId.emplace(id, frame).first;
  }
  // An ID of 0 marks a remembered miss. Elements of an unordered_map keep their address when it
  // grows, so pointers returned earlier survive later lookups.
  return known->second.id != 0 ? &known->second : nullptr;
}

// A kernel frame exists when its name is given; its class, class ID and
// centre must then be given too. The centre may be a body name.
bool FrameCatalog::kernelFrame(int id, Frame &frame) const {
  std::string prefix = "FRAME_" + std::to_string(id) + "_";
  const KernelPool::Variable *name = m_pool->find(prefix + "NAME");
  if (name == nullptr || name->numeric || name->size() == 0) {
    return false;
  }
  // Reads one required item as an integer, rounding the stored floating-point value. A string is
  // accepted only for CENTER, and only when the body table knows it; a string for CLASS or
  // CLASS_ID is an error.
  auto number = [&](const char *item) {
    const KernelPool::Variable *variable = m_pool->find(prefix + item);
    if (variable == nullptr || variable->size() == 0) {
      throw ToolkitError("SPICE(INCOMPLETEFRAME)", "The frame " + TextTools::trim(name->strings[0]) + " (" +
                                                       std::to_string(id) + ") has no " + prefix + item + ".");
    }
    if (!variable->numeric) {
      int code = 0;
      if (std::string(item) == "CENTER" && m_bodies->code(variable->strings[0], code)) {
        return code;
      }
      throw ToolkitError("SPICE(INVALIDFRAMEDEF)", "The value of " + prefix + item + " is not a number" +
                                                       (std::string(item) == "CENTER" ? " or a known body" : "") +
                                                       ".");
    }
    return static_cast<int>(std::lround(variable->numbers[0]));
  };
  frame.id = id;
  frame.name = TextTools::upper(TextTools::trim(name->strings[0]));
  frame.frameClass = number("CLASS");
  frame.classId = number("CLASS_ID");
  frame.centre = number("CENTER");
  return true;
}

int FrameCatalog::idOf(const std::string &name) {
  // The cache is keyed by the name as written, so a repeated call skips trimming and upper-casing;
  // "j2000" and "J2000" get separate entries with the same ID.
  auto known = m_byName.find(name);
  if (known != m_byName.end()) {
    return known->second;
  }
  std::string upper = TextTools::upper(TextTools::trim(name));
  int id = builtInId(upper);
  if (id == 0) {
    const KernelPool::Variable *variable = m_pool->find("FRAME_" + upper);
    if (variable != nullptr && variable->numeric && variable->size() > 0) {
      id = static_cast<int>(std::lround(variable->numbers[0]));
    }
  }
  // A result of 0 is stored too, so an unknown name costs one search until the pool changes. The
  // ID comes from FRAME_<name> alone; whether the frame's other variables exist shows only in
  // find.
  m_byName[name] = id;
  return id;
}

// The value of OBJECT_..._FRAME names a frame or gives its ID.
int FrameCatalog::frameNamedIn(const std::string &variable) {
  const KernelPool::Variable *value = m_pool->find(variable);
  if (value == nullptr || value->size() == 0) {
    return 0;
  }
  return value->numeric ? static_cast<int>(std::lround(value->numbers[0])) : idOf(value->strings[0]);
}

const FrameCatalog::Frame *FrameCatalog::frameOfBody(int body) {
  int id = frameNamedIn("OBJECT_" + std::to_string(body) + "_FRAME");
  std::string bodyName;
  if (id == 0 && m_bodies->name(body, bodyName)) {
    id = frameNamedIn("OBJECT_" + TextTools::squeezedUpper(bodyName) + "_FRAME");
  }
  // An ID given by a kernel is final: if find does not know it, the result is null and the
  // built-in frame is not used instead.
  if (id != 0) {
    return find(id);
  }
  for (const BuiltInFrame &entry : builtInFrames()) {
    if (entry.frameClass == BodyFixed && entry.centre == body) {
      return find(entry.id);
    }
  }
  return nullptr;
}

}
