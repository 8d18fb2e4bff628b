/*
 * Gives navigation tests a toolkit loaded with a small mission, and independent answers to compare
 * with. SetUp writes the kernels of NavigationKernels into a folder of the test's own and
 * furnishes them; TearDown empties the pool again. The static helpers fetch states straight from
 * the toolkit or from a closed formula, and turn tables into plain vectors and back, so that tests
 * compare numbers and not objects.
 */
#ifndef NavigationFixture_h
#define NavigationFixture_h

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "NavigationKernels.h"
#include "NaifStatus.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using Tavi::Testing::NavigationKernels;

// Each case starts with the toolkit in the library's quiet, returning mode,
// no pending failure and the mission of NavigationKernels loaded.
class NavigationFixture : public ::testing::Test {
 public:
  void SetUp() override {
    Tavi::NaifStatus::CheckErrors();
    // Reset before clearing: with a failure pending the toolkit would return early and keep old
    // kernels in the pool.
    reset_c();
    kclear_c();
    // The virtual call reaches a derived fixture's answer because SetUp runs after construction is
    // complete.
    for (const std::string &kernel : NavigationKernels::writeAll(folder(), withAngularVelocity())) {
      furnsh_c(kernel.c_str());
    }
    ASSERT_FALSE(failed_c()) << toolkitMessage();
  }

  void TearDown() override {
    reset_c();
    kclear_c();
  }

  //! Whether the bus's pointing kernel carries angular velocities.
  virtual bool withAngularVelocity() const { return true; }

  std::string folder() const { return m_folder.path().toStdString(); }
  std::string path(const std::string &name) const { return folder() + "/" + name; }

  // A failed ASSERT returns from this helper only; the calling test carries on with the failure
  // recorded.
  void load(const std::string &kernel) {
    furnsh_c(kernel.c_str());
    ASSERT_FALSE(failed_c()) << toolkitMessage();
  }

  void loadText(const std::string &name, const std::string &text) {
    load(NavigationKernels::writeText(path(name), text));
  }

  // The toolkit's long message is at most 1840 characters, plus the terminating zero.
  static std::string toolkitMessage() {
    char buffer[1841] = {0};
    getmsg_c("LONG", sizeof(buffer), buffer);
    return buffer;
  }

  //! The toolkit's own answer, for comparisons to the bit.
  static std::vector<double> toolkitState(int target, double et, const char *correction, int observer,
                                          double *lightTime = nullptr) {
    // Position in kilometres first, then velocity in kilometres per second, both in J2000. The
    // fields start at zero, so a failed query yields zeros and not stray memory.
    double state[6] = {0, 0, 0, 0, 0, 0}, lt = 0.0;
    spkez_c(target, et, "J2000", correction, observer, state, &lt);
    if (lightTime != nullptr) {
      *lightTime = lt;
    }
    return std::vector<double>(state, state + 6);
  }

  static std::vector<double> closedForm(void (*f)(double, double[6]), double et) {
    double state[6];
    f(et, state);
    return std::vector<double>(state, state + 6);
  }

  // The range must lie within the vector, as nothing checks it: part(state, 3, 3) is the velocity
  // of a six-element state.
  static std::vector<double> part(const std::vector<double> &values, size_t first, size_t count) {
    return std::vector<double>(values.begin() + static_cast<long>(first),
                               values.begin() + static_cast<long>(first + count));
  }

  static std::vector<double> rowsOf(const double m[3][3]) { return std::vector<double>(&m[0][0], &m[0][0] + 9); }

  //! A table of single doubles with one record per row of values.
  static Tavi::Table table(const QString &name, const QStringList &fields,
                           const std::vector<std::vector<double>> &records) {
    // One record serves twice: its fields define the table's layout, then it is refilled and
    // appended for each row. A row may not have more values than there are fields.
    Tavi::TableRecord record;
    for (const QString &field : fields) {
      record += Tavi::TableField(field, Tavi::TableField::Double, 1);
    }
    Tavi::Table result(name, record);
    for (const std::vector<double> &values : records) {
      for (size_t i = 0; i < values.size(); i++) {
        record[static_cast<int>(i)] = values[i];
      }
      result += record;
    }
    return result;
  }

  //! Every record of a table, field by field.
  static std::vector<std::vector<double>> recordsOf(Tavi::Table &table) {
    std::vector<std::vector<double>> records;
    for (int r = 0; r < table.Records(); r++) {
      Tavi::TableRecord &record = table[r];
      std::vector<double> values;
      for (int f = 0; f < record.Fields(); f++) {
        values.push_back(double(record[f]));
      }
      records.push_back(values);
    }
    return records;
  }

  static QStringList fieldNames(Tavi::Table &table) {
    QStringList names;
    // Names are taken from the first record, so the table must have at least one.
    Tavi::TableRecord &record = table[0];
    for (int f = 0; f < record.Fields(); f++) {
      names << record[f].name();
    }
    return names;
  }

 private:
  Tavi::Testing::TemporaryFolder m_folder;
};

inline void expectNear(const std::vector<double> &actual, const std::vector<double> &expected, double tolerance,
                       const std::string &what) {
  // Stops at a size mismatch, since the loop would otherwise read past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); i++) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
  }
}

#endif
