// The DAF routines of the C interface: searches through the segments of a
// loaded SPK, CK or binary PCK, their summaries, their data and the comment
// area. Handles are those kdata_c and kinfo_c report.

#include <algorithm>
#include <cstring>

#include "BinaryKernel.h"
#include "DafFile.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

// Looks the handle up on each call and keeps no pointer between calls. A handle that matches no
// loaded binary kernel ends in SPICE(NOSUCHHANDLE), so callers can use the reference without a
// null test.
DafFile &fileWithHandle(ToolkitState &state, SpiceInt handle) {
  BinaryKernel *kernel = state.kernels().binaryWithHandle(handle);
  if (kernel == nullptr) {
    throw ToolkitError("SPICE(NOSUCHHANDLE)", "No loaded SPK, CK or binary PCK file has the handle " +
                                                  std::to_string(handle) + ".");
  }
  return kernel->file();
}

// The search state holds only a handle, so the file is looked up again here. Handle 0 means that
// no search was begun and skips the lookup; a handle whose kernel can no longer be found takes the
// same SPICE(DAFNOSEARCH) path.
DafFile &currentSearchFile(ToolkitState &state) {
  int handle = state.dafSearches().current();
  BinaryKernel *kernel = handle != 0 ? state.kernels().binaryWithHandle(handle) : nullptr;
  if (kernel == nullptr) {
    throw ToolkitError("SPICE(DAFNOSEARCH)", "No DAF array search is in progress: begin one with dafbfs_c.");
  }
  return kernel->file();
}


}

extern "C" {

void dafbfs_c(SpiceInt handle) {
  runRoutine("dafbfs_c", [&](ToolkitState &state) {
    // Called only for its check: an unknown handle throws before begin() can replace the current
    // search.
    fileWithHandle(state, handle);
    state.dafSearches().begin(handle);
  });
}

void dafcs_c(SpiceInt handle) {
  runRoutine("dafcs_c", [&](ToolkitState &state) {
    // Tested before select(), so that an unknown handle and a known file without a search give
    // different errors.
    fileWithHandle(state, handle);
    if (!state.dafSearches().select(handle)) {
      throw ToolkitError("SPICE(DAFNOSEARCH)", "No DAF array search was begun in the file with the handle " +
                                                   std::to_string(handle) + ".");
    }
  });
}

void daffna_c(SpiceBoolean *found) {
  runRoutine("daffna_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    // Must come before next(), which expects the current handle to have a position already.
    DafFile &file = currentSearchFile(state);
    *found = state.dafSearches().next(file.segments().size()) ? SPICETRUE : SPICEFALSE;
  });
}

void dafgs_c(SpiceDouble sum[]) {
  runRoutine("dafgs_c", [&](ToolkitState &state) {
    requireOutput(sum, "sum");
    DafFile &file = currentSearchFile(state);
    // A valid index exists only after daffna_c has reported an array; right after dafbfs_c, or
    // once daffna_c has reported false, it is -1.
    int index = state.dafSearches().currentArray(file.segments().size());
    if (index < 0) {
      throw ToolkitError("SPICE(NOCURRENTARRAY)", "The DAF search of [" + file.path() +
                                                      "] stands before its first array or past its last.");
    }
    const std::vector<double> &summary = file.segments()[static_cast<size_t>(index)].summary;
    // Copies the whole packed summary, so sum needs room for every double of it, the packed
    // integers included.
    std::copy(summary.begin(), summary.end(), sum);
  });
}

// Works on the caller's arrays alone and needs neither the toolkit state nor a handle. nd and ni
// must be those of the file the summary came from, since they decide where the integers start.
void dafus_c(ConstSpiceDouble sum[], SpiceInt nd, SpiceInt ni, SpiceDouble dc[], SpiceInt ic[]) {
  DafFile::unpack(sum, nd, ni, dc, ic);
}

void dafgda_c(SpiceInt handle, SpiceInt begin, SpiceInt end, SpiceDouble *data) {
  runRoutine("dafgda_c", [&](ToolkitState &state) {
    requireOutput(data, "data");
    fileWithHandle(state, handle).read(begin, end, data);
  });
}

// Up to bufsiz lines of lenout characters each, continuing the reading of
// the same file; done once the last line is handed out.
void dafec_c(SpiceInt handle, SpiceInt bufsiz, SpiceInt lenout, SpiceInt *n, void *buffer, SpiceBoolean *done) {
  runRoutine("dafec_c", [&](ToolkitState &state) {
    requireOutput(n, "n");
    requireOutput(buffer, "buffer");
    requireOutput(done, "done");
    if (bufsiz < 1 || lenout < 1) {
      throw ToolkitError("SPICE(BADARRAYSIZE)", "The comment buffer must hold at least one line of one character.");
    }
    DafFile &file = fileWithHandle(state, handle);
    DafSearches &searches = state.dafSearches();
    DafSearches::CommentReading *reading = searches.commentReading(handle);
    if (reading == nullptr) {
      // The comment area is read only when no reading is in progress; later calls continue from
      // the stored lines.
      reading = &searches.startComments(handle, file.comments());
    }
    char *lines = static_cast<char *>(buffer);
    SpiceInt count = 0;
    // An area without lines skips the loop and returns n = 0 with done set on the first call.
    while (count < bufsiz && reading->next < reading->lines.size()) {
      const std::string &line = reading->lines[reading->next];
      // One character of each line is kept for the terminating null: with lenout 81, a line of 80
      // characters fits and one of 81 is refused.
      if (line.size() > static_cast<size_t>(lenout - 1)) {
        // The message is built before endComments(), because line refers into the reading which
        // that call erases.
        std::string why = "A comment line of [" + file.path() + "] has " + std::to_string(line.size()) +
                          " characters, more than the " + std::to_string(lenout - 1) + " the buffer holds.";
        searches.endComments(handle);
        throw ToolkitError("SPICE(COMMENTTOOLONG)", why);
      }
      // The buffer is one block of rows of lenout characters; with lenout 81 the third line starts
      // at offset 162.
      TextTools::copyOut(line, lenout, lines + static_cast<size_t>(count) * static_cast<size_t>(lenout));
      ++reading->next;
      ++count;
    }
    *n = count;
    *done = reading->next >= reading->lines.size() ? SPICETRUE : SPICEFALSE;
    if (*done) {
      searches.endComments(handle);
    }
  });
}

}
