#ifndef DafSearches_h
#define DafSearches_h

#include <map>
#include <string>
#include <vector>

namespace TaviNaif {

// The state the DAF routines keep between calls: where the array search of
// each file stands and which file's search is current (dafbfs_c, daffna_c,
// dafgs_c, dafcs_c), and how far dafec_c has read each comment area. Handles
// are never reused, so the state of a file that was unloaded is simply
// never matched again.
class DafSearches {
 public:
  DafSearches();

  // A forward search of the file, before its first array, made current.
  void begin(int handle);
  // Makes the search of the file current again; false when none was begun.
  bool select(int handle);
  // The handle of the current search, or 0.
  int current() const { return m_current; }
  // Moves the current search to its next array; false past the last.
  bool next(size_t arrayCount);
  // The index of the current array, or -1 before the first and past the last.
  int currentArray(size_t arrayCount) const;

  // A reading of a comment area in progress: its lines and the next one to
  // hand out. It ends once the last line is handed out, so that the next
  // reading starts from the first line again.
  struct CommentReading {
    std::vector<std::string> lines;
    size_t next = 0;
  };

  // The reading of the file's comments in progress, or null.
  CommentReading *commentReading(int handle);
  CommentReading &startComments(int handle, std::vector<std::string> lines);
  void endComments(int handle) { m_comments.erase(handle); }

 private:
  int m_current;
  std::map<int, long> m_positions;
  std::map<int, CommentReading> m_comments;
};

}

#endif
