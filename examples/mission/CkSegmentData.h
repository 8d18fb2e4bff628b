#ifndef CkSegmentData_h
#define CkSegmentData_h

#include <vector>

#include "DafWriter.h"

namespace Tavi {
  namespace Testing {
    /**
     * The data of C-kernel segments in the published layouts. Quaternions are
     * scalar first and stand for the C-matrix (base frame -> instrument);
     * times are encoded clock ticks. The descriptor is the caller's
     * (DafWriter::segment with the instrument, base frame, type and the
     * angular velocity flag).
     */
    namespace CkSegmentData {
      struct Record {
        double tag;
        double q[4];
        double av[3];
      };

      /**
       * Type 3: the records (quaternion, and angular velocity when wanted),
       * their tags, every 100th tag, the interval starts, every 100th start,
       * the interval count and the record count.
       */
      inline std::vector<double> interpolated(const std::vector<Record> &records, const std::vector<double> &starts,
                                              bool angularVelocity) {
        std::vector<double> data;
        for (const Record &r : records) {
          data.insert(data.end(), r.q, r.q + 4);
          if (angularVelocity) {
            data.insert(data.end(), r.av, r.av + 3);
          }
        }
        std::vector<double> tags;
        for (const Record &r : records) {
          tags.push_back(r.tag);
        }
        auto withDirectory = [&data](const std::vector<double> &times) {
          std::vector<double> directory = DafWriter::everyHundredth(times);
          data.insert(data.end(), times.begin(), times.end());
          data.insert(data.end(), directory.begin(), directory.end());
        };
        withDirectory(tags);
        withDirectory(starts);
        data.push_back(static_cast<double>(starts.size()));
        data.push_back(static_cast<double>(records.size()));
        return data;
      }

      struct Interval {
        double start;
        double stop;
        double q[4];
        double av[3];
        double secondsPerTick;
      };

      /**
       * Type 2: records of quaternion, angular velocity and seconds per tick,
       * the interval starts, the stops, and midpoints between the stop of
       * every 100th interval and the start of the next. No count follows.
       */
      inline std::vector<double> constantRate(const std::vector<Interval> &intervals) {
        std::vector<double> data;
        for (const Interval &i : intervals) {
          data.insert(data.end(), i.q, i.q + 4);
          data.insert(data.end(), i.av, i.av + 3);
          data.push_back(i.secondsPerTick);
        }
        for (const Interval &i : intervals) {
          data.push_back(i.start);
        }
        for (const Interval &i : intervals) {
          data.push_back(i.stop);
        }
        int count = static_cast<int>(intervals.size());
        for (int k = 1; k <= (count - 1) / 100; ++k) {
          data.push_back((intervals[static_cast<size_t>(100 * k - 1)].stop + intervals[static_cast<size_t>(100 * k)].start) /
                         2.0);
        }
        return data;
      }
    }
  }
}

#endif
