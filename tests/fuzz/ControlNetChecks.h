#ifndef ControlNetChecks_h
#define ControlNetChecks_h

#include <QString>

namespace Tavi {
  namespace Fuzzing {
    /**
     * Reads the network file at path as the network targets do: into a
     * ControlNet, and through ControlNetVersioner::Read. What reads is
     * written as binary version 2 and must read back into the same
     * messages (a finding otherwise), and is written as PVL and read again.
     * Only the library's own errors may end any of these.
     */
    void checkNetworkFile(const QString &path);
  }
}

#endif
