#ifndef SegmentData_h
#define SegmentData_h

#include <string>
#include <vector>

namespace TaviNaif {

class DafFile;

// What every segment reader does with its segment's words.
namespace SegmentData {

// count words from first on; an empty list when count is 0.
std::vector<double> words(DafFile &file, int first, int count);
// The count or order a word of segment data or of a summary record holds:
// the word when it is a whole number from 0 to the largest int, else -1,
// which every layout refuses. Words are doubles of the file, and any other
// value has no int to become.
int count(double word);
// A ToolkitError for segment data that contradict their own layout.
[[noreturn]] void refuse(const DafFile &file, const std::string &name, const std::string &why);

}

}

#endif
