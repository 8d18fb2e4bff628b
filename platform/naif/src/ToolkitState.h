#ifndef ToolkitState_h
#define ToolkitState_h

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "BodyNameTable.h"
#include "DafSearches.h"
#include "ErrorState.h"
#include "FrameCatalog.h"
#include "KernelPool.h"
#include "KernelRegistry.h"

namespace TaviNaif {

class BodyRotationModel;
class LeapSecondModel;
class SclkModel;
struct FixedOffsetFrame;

// Everything the toolkit keeps per process: the error status, the kernel
// pool, the registry of loaded files with the state of their DAF searches,
// and the frames, orientation models and clocks read from the pool (kept
// until the pool changes), behind one recursive mutex (a routine may call
// others). Made on first use, which C++ makes thread-safe.
class ToolkitState {
 public:
  static ToolkitState &instance();

  std::recursive_mutex &mutex() { return m_mutex; }
  ErrorState &errors() { return m_errors; }
  KernelPool &pool() { return m_pool; }
  KernelRegistry &kernels() { return m_kernels; }
  DafSearches &dafSearches() { return m_dafSearches; }
  // The time scales of the loaded leap-second kernel, rebuilt when the pool
  // has changed since they were last read.
  const LeapSecondModel &leapSeconds();
  // The body names and codes, with the kernel pool's pairs up to date.
  const BodyNameTable &bodyNames();
  // The frames, with the kernel pool's definitions up to date.
  FrameCatalog &frames();
  // A body's orientation from the text PCK data in the pool.
  const BodyRotationModel &bodyRotation(int body);
  // A fixed-offset frame's definition from the pool.
  const FixedOffsetFrame &fixedOffset(int frame);
  // A spacecraft clock from the pool.
  const SclkModel &clock(int id);
  // The clock of a C-kernel ID: CK_<id>_SCLK, else the ID's spacecraft.
  int instrumentClock(int instrument);
  // Ephemeris time of encoded ticks of a clock, and back.
  double clockToEt(int clock, double ticks);
  double etToClock(int clock, double et);

 private:
  ToolkitState();
  ~ToolkitState();
  // Models read from the pool are forgotten when it changes.
  void forgetModelsOfAnEarlierPool();

  std::recursive_mutex m_mutex;
  ErrorState m_errors;
  KernelPool m_pool;
  KernelRegistry m_kernels;
  DafSearches m_dafSearches;
  BodyNameTable m_bodyNames;
  FrameCatalog m_frames;
  std::unique_ptr<LeapSecondModel> m_leapSeconds;
  uint64_t m_leapSecondsGeneration;
  uint64_t m_modelsGeneration;
  std::map<int, std::unique_ptr<BodyRotationModel>> m_bodyRotations;
  std::map<int, std::unique_ptr<FixedOffsetFrame>> m_fixedOffsets;
  std::map<int, std::unique_ptr<SclkModel>> m_clocks;
  std::map<int, int> m_instrumentClocks;
};

}

#endif
