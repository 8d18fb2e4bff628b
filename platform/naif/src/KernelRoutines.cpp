// Kernel loading and the kernel pool routines of the C interface.

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "KernelLoader.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

// Longest name the put routines accept. The message in poolName spells out the same 32, so the two
// have to change together.
const size_t NameLimit = 32;

// The arguments are evaluated before the test, so a caller's message is built even when the
// condition holds and must be valid to build in that case too. A failed check leaves the routine
// by exception, so nothing after it in the caller runs.
void require(bool condition, const char *code, const std::string &message) {
  if (!condition) {
    throw ToolkitError(code, message);
  }
}


// Reading applies none of the length and blank rules that poolName sets for writing; the name goes
// to the pool as TextTools::input returns it. The get routines reach this through sliceOf, while
// dtpool_c and expool_c call it directly.
const KernelPool::Variable *lookUp(ToolkitState &state, ConstSpiceChar *name) {
  return state.pool().find(TextTools::input(name, "name"));
}

std::string poolName(ConstSpiceChar *name) {
  std::string text = TextTools::input(name, "name");
  // The trim test is needed for the empty text, which would pass both the length and the blank
  // test. Length and blanks are checked on the untrimmed text, so a blank or tab anywhere in it is
  // refused rather than dropped.
  require(!TextTools::trim(text).empty() && text.size() <= NameLimit &&
              text.find_first_of(" \t") == std::string::npos,
          "SPICE(BADVARNAME)",
          "The kernel variable name [" + text + "] must be 1 to 32 characters without blanks.");
  return text;
}

// The put routines call this last, after their checks have passed, so a refused call leaves the
// pool as it was.
void publish(ToolkitState &state, PoolAssignment assignment) {
  state.pool().assign(assignment);
}

// Must run before sliceOf, which casts the room to size_t: a negative room would become a huge
// count there and no longer limit how many values are copied out.
void requireRoom(SpiceInt room) {
  require(room >= 1, "SPICE(BADARRAYSIZE)", "The room for values must be at least 1, not " + std::to_string(room) + ".");
}

// Where the values a get routine hands out lie: from the start index (a negative one counts as
// 0) as many as the room holds. No variable and no values when the name is not in the pool, holds
// the other kind of value, or has none from that index on.
struct PoolSlice {
  const KernelPool::Variable *variable = nullptr;
  size_t first = 0;
  size_t count = 0;
};

PoolSlice sliceOf(ToolkitState &state, ConstSpiceChar *name, SpiceInt start, SpiceInt room, bool numeric) {
  const KernelPool::Variable *variable = lookUp(state, name);
  // With 5 values in the pool, start 3 and room 10 give first 3 and count 2; start -2 gives first
  // 0 and count 5; start 5 gives no slice. Clamping comes before the cast because a negative index
  // would otherwise turn into a huge one.
  size_t first = static_cast<size_t>(std::max(start, 0));
  // The order matters: the null test guards the two reads after it, and first < size here keeps
  // the subtraction below from wrapping around.
  if (variable == nullptr || variable->numeric != numeric || first >= variable->size()) {
    return PoolSlice();
  }
  return PoolSlice{variable, first, std::min(variable->size() - first, static_cast<size_t>(room))};
}

void requireValueCount(SpiceInt n) {
  require(n >= 1, "SPICE(BADARRAYSIZE)", "At least one value must be given, not " + std::to_string(n) + ".");
}

// The double and the integer put routines differ only in the type of what they copy.
template <typename Number>
void publishNumbers(ToolkitState &state, ConstSpiceChar *name, SpiceInt n, const Number *values) {
  // The checks run in the order name, count, pointer, and the count must be known to be positive
  // before values + n is formed. Integers are converted to double on the copy, as the pool keeps
  // one numeric kind; gipool_c turns them back.
  PoolAssignment assignment;
  assignment.name = poolName(name);
  requireValueCount(n);
  require(values != nullptr, "SPICE(NULLPOINTER)", "The values are a null pointer.");
  assignment.numbers.assign(values, values + n);
  publish(state, assignment);
}

// Fills the outputs that kdata_c and kinfo_c share. It writes through handle without a check, so
// both callers test that pointer first. The source comes from the entry's latest load and is empty
// when the file was loaded directly.
void describe(const LoadedKernel &entry, SpiceInt typlen, SpiceInt srclen, SpiceChar *filtyp, SpiceChar *source,
              SpiceInt *handle) {
  TextTools::copyOut(LoadedKernel::typeName(entry.type), typlen, filtyp);
  TextTools::copyOut(entry.source(), srclen, source);
  *handle = entry.handle;
}

}

extern "C" {

void furnsh_c(ConstSpiceChar *file) {
  runRoutine("furnsh_c", [&](ToolkitState &state) {
    // The loader lives for this one statement. It works on the pool and the registry of the
    // toolkit state, which is where the effect of a load has to be kept for later calls.
    KernelLoader(state.pool(), state.kernels()).load(TextTools::input(file, "file"));
  });
}

void unload_c(ConstSpiceChar *file) {
  runRoutine("unload_c", [&](ToolkitState &state) {
    KernelLoader(state.pool(), state.kernels()).unload(TextTools::input(file, "file"));
  });
}

void kclear_c(void) {
  // Goes through the loader, which gets both the pool and the registry, whereas clpool_c reaches
  // the pool alone.
  runRoutine("kclear_c", [&](ToolkitState &state) { KernelLoader(state.pool(), state.kernels()).clear(); });
}

void ktotal_c(ConstSpiceChar *kind, SpiceInt *count) {
  runRoutine("ktotal_c", [&](ToolkitState &state) {
    requireOutput(count, "count");
    // Selects with the same two calls as kdata_c, so for an unchanged registry and the same kind
    // the indexes 0 to count - 1 are the ones kdata_c finds.
    std::set<LoadedKernel::Type> types = KernelRegistry::typesNamed(TextTools::input(kind, "kind"));
    *count = static_cast<SpiceInt>(state.kernels().ofTypes(types).size());
  });
}

void kdata_c(SpiceInt which, ConstSpiceChar *kind, SpiceInt fillen, SpiceInt typlen, SpiceInt srclen,
             SpiceChar *file, SpiceChar *filtyp, SpiceChar *source, SpiceInt *handle, SpiceBoolean *found) {
  runRoutine("kdata_c", [&](ToolkitState &state) {
    requireOutput(handle, "handle");
    requireOutput(found, "found");
    std::set<LoadedKernel::Type> types = KernelRegistry::typesNamed(TextTools::input(kind, "kind"));
    // The index counts within the selected types, not within all files: with a text kernel and
    // then two SPK files loaded, which = 1 and kind "SPK" give the third file. An unload therefore
    // shifts the index of the files after it.
    std::vector<const LoadedKernel *> entries = state.kernels().ofTypes(types);
    *found = which >= 0 && static_cast<size_t>(which) < entries.size() ? SPICETRUE : SPICEFALSE;
    // With an index out of range, file, filtyp, source and handle keep what the caller had in
    // them.
    if (*found) {
      const LoadedKernel &entry = *entries[static_cast<size_t>(which)];
      TextTools::copyOut(entry.file, fillen, file);
      describe(entry, typlen, srclen, filtyp, source, handle);
    }
  });
}

void kinfo_c(ConstSpiceChar *file, SpiceInt typlen, SpiceInt srclen, SpiceChar *filtyp, SpiceChar *source,
             SpiceInt *handle, SpiceBoolean *found) {
  runRoutine("kinfo_c", [&](ToolkitState &state) {
    requireOutput(handle, "handle");
    requireOutput(found, "found");
    // The name is trimmed before the lookup, so blanks around it do not matter. When no entry is
    // found, the other outputs stay untouched.
    const LoadedKernel *entry = state.kernels().find(TextTools::trim(TextTools::input(file, "file")));
    *found = entry != nullptr ? SPICETRUE : SPICEFALSE;
    if (entry != nullptr) {
      describe(*entry, typlen, srclen, filtyp, source, handle);
    }
  });
}

void gdpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n, SpiceDouble *values,
              SpiceBoolean *found) {
  runRoutine("gdpool_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    requireRoom(room);
    PoolSlice slice = sliceOf(state, name, start, room, true);
    *found = slice.variable != nullptr ? SPICETRUE : SPICEFALSE;
    if (*found) {
      // The count and value pointers are checked once there is something to write, so a query for
      // an absent variable reports not found without needing them.
      requireOutput(n, "n");
      requireOutput(values, "values");
      // A plain copy is enough because the pool holds doubles; gipool_c has to go value by value
      // to round and check the range.
      std::memcpy(values, slice.variable->numbers.data() + slice.first, slice.count * sizeof(double));
      *n = static_cast<SpiceInt>(slice.count);
    }
  });
}

void gipool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n, SpiceInt *ivals,
              SpiceBoolean *found) {
  runRoutine("gipool_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    requireRoom(room);
    PoolSlice slice = sliceOf(state, name, start, room, true);
    if (slice.variable == nullptr) {
      *found = SPICEFALSE;
      return;
    }
    requireOutput(n, "n");
    requireOutput(ivals, "ivals");
    for (size_t i = 0; i < slice.count; ++i) {
      size_t index = slice.first + i;
      // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The range is
      // tested after rounding: 2147483647.4 still fits, 2147483647.6 does not. A NaN fails both
      // comparisons and is refused as well. The test must precede the cast, which is undefined for
      // a value outside the range.
      double rounded = std::round(slice.variable->numbers[index]);
      require(rounded >= INT_MIN && rounded <= INT_MAX, "SPICE(INTOUTOFRANGE)",
              "The value of [" + std::string(name) + "] at index " + std::to_string(index) +
                  " does not fit in an integer.");
      ivals[i] = static_cast<SpiceInt>(rounded);
    }
    *n = static_cast<SpiceInt>(slice.count);
    *found = SPICETRUE;
  });
}

void gcpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt lenout, SpiceInt *n, void *cvals,
              SpiceBoolean *found) {
  runRoutine("gcpool_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    requireRoom(room);
    require(lenout >= 1, "SPICE(STRINGTOOSHORT)", "The string length must be at least 1, not " + std::to_string(lenout) + ".");
    PoolSlice slice = sliceOf(state, name, start, room, false);
    *found = slice.variable != nullptr ? SPICETRUE : SPICEFALSE;
    if (*found) {
      requireOutput(n, "n");
      requireOutput(cvals, "cvals");
      char *out = static_cast<char *>(cvals);
      for (size_t i = 0; i < slice.count; ++i) {
        // The output is one block of strings lenout bytes wide, so with lenout 10 the third string
        // starts at byte 20. The caller's block needs room * lenout bytes. The offset is computed
        // in size_t so that a large block does not overflow an int.
        TextTools::copyOut(slice.variable->strings[slice.first + i], lenout, out + i * static_cast<size_t>(lenout));
      }
      *n = static_cast<SpiceInt>(slice.count);
    }
  });
}

void dtpool_c(ConstSpiceChar *name, SpiceBoolean *found, SpiceInt *n, SpiceChar type[1]) {
  runRoutine("dtpool_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    requireOutput(n, "n");
    requireOutput(type, "type");
    // Looks the variable up without a slice, since the kind is what is being asked for and n is
    // the full number of values.
    const KernelPool::Variable *variable = lookUp(state, name);
    *found = variable != nullptr ? SPICETRUE : SPICEFALSE;
    *n = variable != nullptr ? static_cast<SpiceInt>(variable->size()) : 0;
    // A single character without a terminating null, so the caller must not read it as a C string.
    // 'X' goes with n = 0.
    type[0] = variable == nullptr ? 'X' : (variable->numeric ? 'N' : 'C');
  });
}

void pdpool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceDouble *dvals) {
  runRoutine("pdpool_c", [&](ToolkitState &state) { publishNumbers(state, name, n, dvals); });
}

void pipool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceInt *ivals) {
  runRoutine("pipool_c", [&](ToolkitState &state) { publishNumbers(state, name, n, ivals); });
}

void pcpool_c(ConstSpiceChar *name, SpiceInt n, SpiceInt lenvals, const void *cvals) {
  runRoutine("pcpool_c", [&](ToolkitState &state) {
    PoolAssignment assignment;
    assignment.name = poolName(name);
    // The get routines compare this flag with the kind they serve, so it decides that gcpool_c
    // finds the variable and gdpool_c and gipool_c do not.
    assignment.numeric = false;
    requireValueCount(n);
    require(lenvals >= 1, "SPICE(STRINGTOOSHORT)", "The string length must be at least 1.");
    require(cvals != nullptr, "SPICE(NULLPOINTER)", "The values are a null pointer.");
    const char *text = static_cast<const char *>(cvals);
    for (SpiceInt i = 0; i < n; ++i) {
      const char *element = text + static_cast<size_t>(i) * static_cast<size_t>(lenvals);
      // An element ends at its null or at its full width, whichever comes first, so one that fills
      // the width needs no terminator: with lenvals 4, the bytes ABCD give four characters.
      // Trailing blanks are kept.
      assignment.strings.emplace_back(element, strnlen(element, static_cast<size_t>(lenvals)));
    }
    publish(state, assignment);
  });
}

void expool_c(ConstSpiceChar *name, SpiceBoolean *found) {
  runRoutine("expool_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    // Answers for numeric variables alone: a string variable gives false here although dtpool_c
    // finds it.
    const KernelPool::Variable *variable = lookUp(state, name);
    *found = variable != nullptr && variable->numeric ? SPICETRUE : SPICEFALSE;
  });
}

// Empties the pool but leaves the files registered, as the toolkit does.
void clpool_c(void) {
  runRoutine("clpool_c", [&](ToolkitState &state) { state.pool().clear(); });
}

}
