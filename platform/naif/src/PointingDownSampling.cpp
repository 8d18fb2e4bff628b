// Down-sampling of interpolated pointing records (the layout of C-kernel
// type 3), written in the toolkit's own style: failures go to the toolkit's
// error state with setmsg_c / errint_c / errdp_c / sigerr_c, and nothing
// happens while a failure is pending in "RETURN" mode.

#include <algorithm>
#include <cmath>

#include "NaifToolkit.h"

namespace {

const char *const Module = "CK3SDN";

// The angle between the attitude of a stored quaternion and a unit one,
// whichever of q and -q is nearer.
double attitudeDifference(const double *stored, const double q[4]) {
  double minus = 0.0, plus = 0.0;
  for (int i = 0; i < 4; ++i) {
    minus += (stored[i] - q[i]) * (stored[i] - q[i]);
    plus += (stored[i] + q[i]) * (stored[i] + q[i]);
  }
  return 4.0 * std::asin(0.5 * std::sqrt(std::min(minus, plus)));
}

// Whether linear interpolation from record `low` to record `high` (1-based)
// reproduces every record between them within the tolerance; -1 when their
// times are equal, which the search never produces.
int replaces(double tolerance, const double *times, double *quaternions, int low, int high) {
  double first[4], last[4], negated[4];
  vhatg_c(quaternions + 4 * (low - 1), 4, first);
  vhatg_c(quaternions + 4 * (high - 1), 4, last);
  vminug_c(last, 4, negated);
  if (vdistg_c(last, first, 4) > vdistg_c(negated, first, 4)) {
    vequg_c(negated, 4, last);
  }
  for (int k = low + 1; k < high; ++k) {
    double tLow = times[low - 1], tHigh = times[high - 1];
    if (tLow == tHigh) {
      return -1;
    }
    double q[4];
    qmini(first, last, (times[k - 1] - tLow) / (tHigh - tLow), q);
    if (std::fabs(attitudeDifference(quaternions + 4 * (k - 1), q)) > tolerance) {
      return 0;
    }
  }
  return 1;
}

// Puts one component of the records (of `width` components each) into the
// order that moves the dropped records to the end.
void reorderComponent(double *values, int width, int component, int count, const int *order, double *work) {
  for (int k = 0; k < count; ++k) {
    work[k] = values[width * k + component];
  }
  reordd_c(order, count, work);
  for (int k = 0; k < count; ++k) {
    values[width * k + component] = work[k];
  }
}

}

int ck3sdn(double tolerance, bool withAngularVelocity, int *recordCount, double *times, double *quaternions,
           double *angularVelocities, int intervalCount, double *intervalStarts, double *workDoubles,
           int *workIntegers) {
  if (return_c()) {
    return 0;
  }
  chkin_c(Module);
  int count = *recordCount;
  auto fail = [](const char *shortMessage) {
    sigerr_c(shortMessage);
    chkout_c(Module);
    return 0;
  };
  if (count <= 0) {
    setmsg_c("The number of pointing records must be greater than zero. It was #.");
    errint_c("#", count);
    return fail("SPICE(INVALIDNUMBEROFRECORDS)");
  }
  if (intervalCount <= 0) {
    setmsg_c("The number of interval starts must be greater than zero. It was #.");
    errint_c("#", intervalCount);
    return fail("SPICE(INVALIDNUMBEROFINTERVALS)");
  }
  if (count < intervalCount) {
    setmsg_c("The number of interval starts, #, is not less than or equal to the number of records, #.");
    errint_c("#", intervalCount);
    errint_c("#", count);
    return fail("SPICE(BUFFERSIZESMISMATCH)");
  }
  if (times[0] != intervalStarts[0]) {
    setmsg_c("The first interval start time, #, is not the same as the first record time, #.");
    errdp_c("#", intervalStarts[0]);
    errdp_c("#", times[0]);
    return fail("SPICE(FIRSTRECORDMISMATCH)");
  }
  if (tolerance < 0.0) {
    setmsg_c("The down sampling tolerance must be a non-negative number. It was #.");
    errdp_c("#", tolerance);
    return fail("SPICE(BADDOWNSAMPLINGTOL)");
  }
  int dropped = 0;
  int first = 1;
  for (int interval = 1; interval <= intervalCount; ++interval) {
    int last = count;
    if (interval < intervalCount) {
      int found = bsrchd_c(intervalStarts[interval], count - first + 1, times + first - 1);
      if (found < 0) {
        setmsg_c("Cannot find pointing record with time that matches the start time # (encoded SCLK ticks) of "
                 "the interpolation interval number #.");
        errdp_c("#", intervalStarts[interval]);
        errint_c("#", interval + 1);
        return fail("SPICE(INTERVALSTARTNOTFOUND)");
      }
      last = first + found - 1;
    }
    if (last - first + 1 > 2) {
      // The farthest record that can stand for all before it, by bisection.
      int kept = first, low = first, high = last;
      while (kept < last) {
        int middle = (low + high) / 2;
        int verdict = replaces(tolerance, times, quaternions, kept, middle);
        if (verdict < 0) {
          return fail("SPICE(CK3SDNBUG)");
        }
        if (verdict == 1 && low != high) {
          low = middle + 1;
        }
        else if (verdict == 1) {
          for (int k = kept + 1; k < middle; ++k) {
            times[k - 1] = dpmax_c();
            ++dropped;
          }
          kept = low = middle;
          high = last;
        }
        else {
          high = middle - 1;
          low = std::min(low, high);
        }
      }
    }
    first = last + 1;
  }
  if (dropped > 0) {
    orderd_c(times, count, workIntegers);
    reordd_c(workIntegers, count, times);
    for (int component = 0; component < 4; ++component) {
      reorderComponent(quaternions, 4, component, count, workIntegers, workDoubles);
    }
    if (withAngularVelocity) {
      for (int component = 0; component < 3; ++component) {
        reorderComponent(angularVelocities, 3, component, count, workIntegers, workDoubles);
      }
    }
    *recordCount = count - dropped;
  }
  chkout_c(Module);
  return 0;
}

// The attitude a fraction of the way from the initial to the final one,
// turning about the fixed axis that carries one into the other.
int qmini(double *initial, double *final, double fraction, double *result) {
  double conjugate[4] = {initial[0], 0.0, 0.0, 0.0};
  vminus_c(initial + 1, conjugate + 1);
  double delta[4];
  qxq_c(final, conjugate, delta);
  double theta = std::acos(brcktd_c(delta[0], -1.0, 1.0));
  double angle = (2.0 * theta * fraction) * 0.5;
  double axis[3], length = 0.0;
  unorm_c(delta + 1, axis, &length);
  double step[4] = {std::cos(angle), std::sin(angle) * axis[0], std::sin(angle) * axis[1], std::sin(angle) * axis[2]};
  qxq_c(step, initial, result);
  return 0;
}
