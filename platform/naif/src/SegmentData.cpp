/*
 * Holds the helpers for reading a segment's words, checking those that stand for counts, and
 * reporting bad segments.
 */
#include "SegmentData.h"

#include <climits>
#include <cmath>

#include "DafFile.h"
#include "ToolkitError.h"

namespace TaviNaif {
namespace SegmentData {

std::vector<double> words(DafFile &file, int first, int count) {
  std::vector<double> result(static_cast<size_t>(count));
  // The range read is inclusive, so a count of 0 would end before it starts.
  if (count > 0) {
    file.read(first, first + count - 1, result.data());
  }
  return result;
}

int count(double word) {
  // The range test comes first, so the cast is always defined: 3.0 gives 3, 3.5 gives -1.
  if (!(word >= 0.0 && word <= INT_MAX) || word != std::floor(word)) {
    return -1;
  }
  return static_cast<int>(word);
}

void refuse(const DafFile &file, const std::string &name, const std::string &why) {
  throw ToolkitError("SPICE(BADSEGMENT)", "The segment [" + name + "] of the binary kernel [" + file.path() +
                                              "] cannot be read: " + why + ".");
}

}
}
