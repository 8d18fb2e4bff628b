// Body names, body constants from the kernel pool, and the toolkit's
// numeric constants.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

// BODY<code>_<item>, all of its values; the item is matched as written and
// then upper-cased, since kernel variable names are case sensitive.
const KernelPool::Variable &bodyConstant(ToolkitState &state, int body, const std::string &item) {
  // The trimmed item is looked up exactly as written first, so a mixed-case kernel variable wins
  // over its upper-case twin. For body 399 and item "radii" the pool is asked for BODY399_radii,
  // then for BODY399_RADII.
  std::string written = TextTools::trim(item);
  std::string name = "BODY" + std::to_string(body) + "_" + written;
  const KernelPool::Variable *variable = state.pool().find(name);
  if (variable == nullptr) {
    name = "BODY" + std::to_string(body) + "_" + TextTools::upper(written);
    variable = state.pool().find(name);
  }
  // By now name holds the upper-cased form, so that is the spelling the message reports.
  if (variable == nullptr) {
    throw ToolkitError("SPICE(KERNELVARNOTFOUND)",
                       "The variable " + name + " could not be found in the kernel pool.");
  }
  // copyConstant reads the numbers member without looking at the variable's type, so a string
  // variable has to be stopped here.
  if (!variable->numeric) {
    throw ToolkitError("SPICE(TYPEMISMATCH)", "The variable " + name + " holds strings, not numbers.");
  }
  return *variable;
}

// A negative maxn means no limit, and the caller must then have room for all the values. The
// checks come before the first write, so an error leaves both outputs untouched.
void copyConstant(const KernelPool::Variable &variable, int maxn, SpiceInt *dim, SpiceDouble *values) {
  if (dim == nullptr || values == nullptr) {
    throw ToolkitError("SPICE(NULLPOINTER)", "An output of the body constant is a null pointer.");
  }
  if (maxn >= 0 && variable.size() > static_cast<size_t>(maxn)) {
    throw ToolkitError("SPICE(ARRAYTOOSMALL)", "The body constant has " + std::to_string(variable.size()) +
                                                   " values, more than the room for " + std::to_string(maxn) + ".");
  }
  std::memcpy(values, variable.numbers.data(), variable.size() * sizeof(double));
  *dim = static_cast<SpiceInt>(variable.size());
}

// Takes the whole trimmed text as a decimal integer with an optional sign: "-82" gives -82, while
// "82 X" and an empty text give false. On false the value is left as it was.
bool integerText(const std::string &text, int &value) {
  std::string trimmed = TextTools::trim(text);
  if (trimmed.empty()) {
    return false;
  }
  char *end = nullptr;
  long parsed = std::strtol(trimmed.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so anything but the terminator there means
  // the text is not purely a number. The range test comes before the cast to int, which could
  // otherwise change the value.
  if (*end != '\0' || parsed < INT_MIN || parsed > INT_MAX) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

}

extern "C" {

void bodn2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found) {
  runRoutine("bodn2c_c", [&](ToolkitState &state) {
    std::string text = TextTools::input(name, "name");
    if (code == nullptr || found == nullptr) {
      throw ToolkitError("SPICE(NULLPOINTER)", "An output of bodn2c_c is a null pointer.");
    }
    // The lookup fills a local, so the caller's code keeps its old value when the name is unknown.
    int value = 0;
    *found = state.bodyNames().code(text, value) ? SPICETRUE : SPICEFALSE;
    if (*found) {
      *code = value;
    }
  });
}

void bods2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found) {
  runRoutine("bods2c_c", [&](ToolkitState &state) {
    std::string text = TextTools::input(name, "name");
    if (code == nullptr || found == nullptr) {
      throw ToolkitError("SPICE(NULLPOINTER)", "An output of bods2c_c is a null pointer.");
    }
    // The name table is asked first and the text is parsed as a number only when that fails. The
    // || binds tighter than the ?:, so either success sets found.
    int value = 0;
    *found = state.bodyNames().code(text, value) || integerText(text, value) ? SPICETRUE : SPICEFALSE;
    if (*found) {
      *code = value;
    }
  });
}

void bodc2n_c(SpiceInt code, SpiceInt lenout, SpiceChar *name, SpiceBoolean *found) {
  runRoutine("bodc2n_c", [&](ToolkitState &state) {
    if (name == nullptr || found == nullptr) {
      throw ToolkitError("SPICE(NULLPOINTER)", "An output of bodc2n_c is a null pointer.");
    }
    std::string text;
    *found = state.bodyNames().name(code, text) ? SPICETRUE : SPICEFALSE;
    // An unknown code is no error: found becomes false and the name buffer is not written.
    if (*found) {
      TextTools::copyOut(text, lenout, name);
    }
  });
}

void bodvar_c(SpiceInt body, ConstSpiceChar *item, SpiceInt *dim, SpiceDouble *values) {
  runRoutine("bodvar_c", [&](ToolkitState &state) {
    // This routine has no size argument, so -1 turns the room check off. The constant is looked up
    // before the outputs are checked, so a missing variable is reported ahead of a null output.
    copyConstant(bodyConstant(state, body, TextTools::input(item, "item")), -1, dim, values);
  });
}

void bodvcd_c(SpiceInt bodyid, ConstSpiceChar *item, SpiceInt maxn, SpiceInt *dim, SpiceDouble *values) {
  runRoutine("bodvcd_c", [&](ToolkitState &state) {
    // A negative maxn would mean "no limit" to copyConstant. Raised to 0, it makes a variable with
    // values fail as too large instead.
    copyConstant(bodyConstant(state, bodyid, TextTools::input(item, "item")), std::max(maxn, 0), dim, values);
  });
}

void bodvrd_c(ConstSpiceChar *bodynm, ConstSpiceChar *item, SpiceInt maxn, SpiceInt *dim, SpiceDouble *values) {
  runRoutine("bodvrd_c", [&](ToolkitState &state) {
    std::string name = TextTools::input(bodynm, "bodynm");
    int code = 0;
    // As in bods2c_c, a name may also be a number in text, so "399" works even when no body bears
    // that name.
    if (!state.bodyNames().code(name, code) && !integerText(name, code)) {
      throw ToolkitError("SPICE(NOTRANSLATION)", "The body name [" + name + "] has no NAIF ID code.");
    }
    copyConstant(bodyConstant(state, code, TextTools::input(item, "item")), std::max(maxn, 0), dim, values);
  });
}

SpiceDouble pi_c(void) {
  return M_PI;
}

SpiceDouble halfpi_c(void) {
  return M_PI / 2.0;
}

SpiceDouble twopi_c(void) {
  return 2.0 * M_PI;
}

SpiceDouble dpr_c(void) {
  return 180.0 / M_PI;
}

SpiceDouble rpd_c(void) {
  return M_PI / 180.0;
}

SpiceDouble clight_c(void) {
  // In kilometres per second.
  return 299792.458;
}

SpiceDouble dpmax_c(void) {
  return DBL_MAX;
}

SpiceDouble dpmin_c(void) {
  // The most negative finite double. DBL_MIN would be wrong here, as it is the smallest positive
  // normalized number.
  return -DBL_MAX;
}

SpiceInt intmax_c(void) {
  return INT_MAX;
}

SpiceInt intmin_c(void) {
  return INT_MIN;
}

}
