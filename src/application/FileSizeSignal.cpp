/*
 * Sets SIGXFSZ to SIG_IGN, so an oversized write fails with EFBIG.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace Tavi {
  void FileSizeSignal::ignore() {
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGXFSZ, &ignored, nullptr);
  }
}
