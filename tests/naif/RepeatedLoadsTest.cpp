#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

// This executable's allocations go through counters of their number and of
// the bytes held, so that a test can tell what loads keep and what an unload
// makes.
namespace {
std::atomic<long> allocations{0};
std::atomic<long> bytesHeld{0};

void *allocate(std::size_t size) {
  void *memory = std::malloc(size ? size : 1);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  ++allocations;
  bytesHeld += static_cast<long>(malloc_usable_size(memory));
  return memory;
}

void release(void *memory) {
  if (memory != nullptr) {
    bytesHeld -= static_cast<long>(malloc_usable_size(memory));
    std::free(memory);
  }
}
}

void *operator new(std::size_t size) {
  return allocate(size);
}

void *operator new[](std::size_t size) {
  return allocate(size);
}

void operator delete(void *memory) noexcept {
  release(memory);
}

void operator delete[](void *memory) noexcept {
  release(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
  release(memory);
}

void operator delete[](void *memory, std::size_t) noexcept {
  release(memory);
}

namespace {

// A plain model of what the toolkit's callers see: every load and every
// program assignment in order, replayed from nothing whenever a value is
// asked for, and the files each with its loads.
class PoolModel {
 public:
  struct Assignment {
    enum class Kind { Replace, Append, Erase };
    std::string name;
    Kind kind = Kind::Replace;
    bool numeric = true;
    std::vector<double> numbers;
    std::vector<std::string> strings;
  };

  struct Value {
    bool numeric = true;
    std::vector<double> numbers;
    std::vector<std::string> strings;
  };

  struct Kernel {
    std::vector<Assignment> assignments;
    // For a meta-kernel, the text kernels it lists.
    std::vector<std::string> listed;
    bool meta = false;
  };

  struct Load {
    int id;
    std::string madeBy;
    std::vector<std::pair<std::string, int>> made;
  };

  struct File {
    std::string name;
    bool meta;
    std::vector<Load> loads;
  };

  // What a step failed with, as the toolkit's short message.
  struct Failure {
    std::string shortMessage;
  };

  std::map<std::string, Kernel> kernels;

  void load(const std::string &file) { load(file, std::string()); }

  void unload(const std::string &name) {
    File *file = find(name);
    if (file == nullptr) {
      return;
    }
    std::set<int> removed = {file->loads.back().id};
    for (const std::pair<std::string, int> &made : file->loads.back().made) {
      removed.insert(made.second);
    }
    std::vector<Event> remaining;
    std::set<std::string> touched;
    for (const Event &event : m_history) {
      if (removed.count(event.load) == 0) {
        remaining.push_back(event);
        continue;
      }
      for (const Assignment &assignment : event.changes) {
        touched.insert(assignment.name);
      }
    }
    for (const std::string &variable : touched) {
      std::optional<Value> value;
      for (const Event &event : remaining) {
        for (const Assignment &assignment : event.changes) {
          if (assignment.name == variable && !perform(value, assignment)) {
            throw Failure{"SPICE(TYPEMISMATCH)"};
          }
        }
      }
    }
    m_history = remaining;
    for (File &each : m_files) {
      each.loads.erase(std::remove_if(each.loads.begin(), each.loads.end(),
                                      [&removed](const Load &load) { return removed.count(load.id) > 0; }),
                       each.loads.end());
    }
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), [](const File &each) { return each.loads.empty(); }),
                  m_files.end());
  }

  // A put routine's assignment makes an earlier one of the same name forgotten.
  void assign(const Assignment &assignment) {
    m_history.erase(std::remove_if(m_history.begin(), m_history.end(),
                                   [&assignment](const Event &event) {
                                     return event.load == 0 && event.changes.front().name == assignment.name;
                                   }),
                    m_history.end());
    m_history.push_back(Event{0, {assignment}});
  }

  void clear() {
    m_history.clear();
    m_files.clear();
  }

  // Replayed from the variable's last replacement or erasure, which nothing
  // before it can change.
  std::optional<Value> value(const std::string &variable) const {
    size_t start = 0;
    for (size_t at = 0; at < m_history.size(); ++at) {
      for (const Assignment &assignment : m_history[at].changes) {
        if (assignment.name == variable && assignment.kind != Assignment::Kind::Append) {
          start = at;
        }
      }
    }
    std::optional<Value> value;
    for (size_t at = start; at < m_history.size(); ++at) {
      for (const Assignment &assignment : m_history[at].changes) {
        if (assignment.name == variable) {
          perform(value, assignment);
        }
      }
    }
    return value;
  }

  const std::vector<File> &files() const { return m_files; }

 private:
  struct Event {
    // 0 for a program's assignment.
    int load;
    std::vector<Assignment> changes;
  };

  static bool perform(std::optional<Value> &value, const Assignment &assignment) {
    if (assignment.kind == Assignment::Kind::Erase) {
      value.reset();
      return true;
    }
    if (assignment.kind == Assignment::Kind::Append && value) {
      if (value->numeric != assignment.numeric) {
        return false;
      }
      value->numbers.insert(value->numbers.end(), assignment.numbers.begin(), assignment.numbers.end());
      value->strings.insert(value->strings.end(), assignment.strings.begin(), assignment.strings.end());
      return true;
    }
    value = Value{assignment.numeric, assignment.numbers, assignment.strings};
    return true;
  }

  File *find(const std::string &name) {
    for (File &file : m_files) {
      if (file.name == name) {
        return &file;
      }
    }
    return nullptr;
  }

  // The reader refuses a file whose append does not match what the file
  // itself gave the name before.
  static bool readable(const Kernel &kernel) {
    std::map<std::string, bool> types;
    for (const Assignment &assignment : kernel.assignments) {
      auto earlier = types.find(assignment.name);
      if (assignment.kind == Assignment::Kind::Append && earlier != types.end() &&
          earlier->second != assignment.numeric) {
        return false;
      }
      if (assignment.kind == Assignment::Kind::Replace || earlier == types.end()) {
        types[assignment.name] = assignment.numeric;
      }
    }
    return true;
  }

  int load(const std::string &name, const std::string &madeBy) {
    const Kernel &kernel = kernels.at(name);
    if (!readable(kernel)) {
      throw Failure{"SPICE(TYPEMISMATCH)"};
    }
    std::vector<Assignment> changes = kernel.assignments;
    if (kernel.meta) {
      for (const char *control : {"KERNELS_TO_LOAD", "PATH_VALUES", "PATH_SYMBOLS"}) {
        Assignment erase;
        erase.name = control;
        erase.kind = Assignment::Kind::Erase;
        changes.push_back(erase);
      }
    }
    std::map<std::string, std::optional<Value>> values;
    for (const Assignment &assignment : changes) {
      auto known = values.find(assignment.name);
      if (known == values.end()) {
        known = values.emplace(assignment.name, value(assignment.name)).first;
      }
      if (!perform(known->second, assignment)) {
        throw Failure{"SPICE(TYPEMISMATCH)"};
      }
    }
    int id = m_nextLoad++;
    m_history.push_back(Event{id, changes});
    File *file = find(name);
    if (file == nullptr) {
      m_files.push_back(File{name, kernel.meta, {}});
      file = &m_files.back();
    }
    file->loads.push_back(Load{id, madeBy, {}});
    for (const std::string &listed : kernel.listed) {
      int made = load(listed, name);
      find(name)->loads.back().made.emplace_back(listed, made);
    }
    return id;
  }

  std::vector<Event> m_history;
  std::vector<File> m_files;
  int m_nextLoad = 1;
};

using Assignment = PoolModel::Assignment;

const char *const Variables[] = {"A", "B", "C", "KERNELS_TO_LOAD", "PATH_VALUES"};

class RepeatedLoadsTest : public ToolkitFixture {
 protected:
  // Random kernels: four text kernels of one to three assignments to A, B and C
  // (replacing or appending, numbers or strings), and two meta-kernels
  // that list one or two of them, one with an assignment of its own.
  void writeRandomKernel(const std::string &name, std::mt19937 &random) {
    PoolModel::Kernel kernel;
    kernel.meta = name[0] == 'M';
    size_t count = kernel.meta ? random() % 2 : 1 + random() % 3;
    for (size_t i = 0; i < count; ++i) {
      kernel.assignments.push_back(randomAssignment(random, random() % 5 < 2));
    }
    if (kernel.meta) {
      Assignment list;
      list.name = "KERNELS_TO_LOAD";
      list.numeric = false;
      for (size_t i = 1 + random() % 2; i > 0; --i) {
        kernel.listed.push_back(m_textKernels[random() % m_textKernels.size()]);
        list.strings.push_back(folder() + "/" + kernel.listed.back());
      }
      kernel.assignments.push_back(list);
    }
    m_model.kernels[name] = kernel;
    std::string text = "KPL/PCK\n\\begindata\n";
    for (const Assignment &assignment : kernel.assignments) {
      text += assignment.name + (assignment.kind == Assignment::Kind::Append ? " += (" : " = (");
      for (double number : assignment.numbers) {
        text += " " + std::to_string(static_cast<int>(number));
      }
      for (const std::string &string : assignment.strings) {
        text += " '" + string + "'";
      }
      text += " )\n";
    }
    writeKernel(name, text);
  }

  Assignment randomAssignment(std::mt19937 &random, bool append) {
    Assignment assignment;
    assignment.name = std::string(1, static_cast<char>('A' + random() % 3));
    assignment.kind = append ? Assignment::Kind::Append : Assignment::Kind::Replace;
    assignment.numeric = random() % 10 < 7;
    for (size_t i = 1 + random() % 2; i > 0; --i) {
      if (assignment.numeric) {
        assignment.numbers.push_back(static_cast<double>(random() % 3));
      }
      else {
        assignment.strings.push_back(std::string(1, static_cast<char>('x' + random() % 3)));
      }
    }
    return assignment;
  }

  // One step on both sides; what the model throws is the failure the
  // toolkit must report.
  template <typename Step, typename ModelStep>
  void step(Step toolkit, ModelStep model) {
    std::string expected;
    try {
      model();
    }
    catch (const PoolModel::Failure &failure) {
      expected = failure.shortMessage;
    }
    toolkit();
    EXPECT_EQ(failed_c() ? shortMessage() : std::string(), expected) << longMessage();
    reset_c();
  }

  void expectTheModelsPool() {
    for (const char *name : Variables) {
      std::optional<PoolModel::Value> expected = m_model.value(name);
      SpiceBoolean found = SPICEFALSE;
      SpiceInt n = 0;
      char type = 0;
      dtpool_c(name, &found, &n, &type);
      ASSERT_EQ(found != SPICEFALSE, expected.has_value()) << name;
      if (!expected) {
        continue;
      }
      ASSERT_EQ(type, expected->numeric ? 'N' : 'C') << name;
      if (expected->numeric) {
        std::vector<double> values(static_cast<size_t>(n));
        gdpool_c(name, 0, n, &n, values.data(), &found);
        EXPECT_EQ(values, expected->numbers) << name;
      }
      else {
        std::vector<char> buffer(static_cast<size_t>(n) * 256);
        gcpool_c(name, 0, n, 256, &n, buffer.data(), &found);
        std::vector<std::string> values;
        for (SpiceInt i = 0; i < n; ++i) {
          values.emplace_back(buffer.data() + 256 * i);
        }
        EXPECT_EQ(values, expected->strings) << name;
      }
    }
  }

  // In load order through kdata_c, and each kernel, loaded or not, by its
  // name through kinfo_c.
  void expectTheModelsFiles() {
    SpiceInt count = -1;
    ktotal_c("ALL", &count);
    ASSERT_EQ(count, static_cast<SpiceInt>(m_model.files().size()));
    for (SpiceInt which = 0; which < count; ++which) {
      const PoolModel::File &file = m_model.files()[static_cast<size_t>(which)];
      char name[512], type[8], source[512];
      SpiceInt handle = -1;
      SpiceBoolean found = SPICEFALSE;
      kdata_c(which, "ALL", sizeof(name), sizeof(type), sizeof(source), name, type, source, &handle, &found);
      EXPECT_EQ(std::string(name), folder() + "/" + file.name);
      expectTheModelsFile(file, type, source);
    }
    for (const std::vector<std::string> *kernels : {&m_textKernels, &m_metaKernels}) {
      for (const std::string &kernel : *kernels) {
        auto listed = std::find_if(m_model.files().begin(), m_model.files().end(),
                                   [&kernel](const PoolModel::File &file) { return file.name == kernel; });
        char type[8], source[512];
        SpiceInt handle = -1;
        SpiceBoolean found = SPICEFALSE;
        kinfo_c((folder() + "/" + kernel).c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
        ASSERT_EQ(found != SPICEFALSE, listed != m_model.files().end()) << kernel;
        if (found) {
          expectTheModelsFile(*listed, type, source);
        }
      }
    }
  }

  void expectTheModelsFile(const PoolModel::File &file, const std::string &type, const std::string &source) {
    EXPECT_EQ(type, file.meta ? "META" : "TEXT") << file.name;
    std::string madeBy = file.loads.back().madeBy;
    EXPECT_EQ(source, madeBy.empty() ? "" : folder() + "/" + madeBy) << file.name;
  }

  std::vector<std::string> m_textKernels = {"T0.tk", "T1.tk", "T2.tk", "T3.tk"};
  std::vector<std::string> m_metaKernels = {"M0.tm", "M1.tm"};
  PoolModel m_model;
};

TEST_F(RepeatedLoadsTest, RandomLoadsAndUnloadsLeaveThePoolAPlainReplayGives) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    m_model = PoolModel();
    kclear_c();
    std::mt19937 random(seed);
    std::vector<std::string> kernels = m_textKernels;
    kernels.insert(kernels.end(), m_metaKernels.begin(), m_metaKernels.end());
    for (const std::string &kernel : kernels) {
      writeRandomKernel(kernel, random);
    }
    for (int at = 0; at < 150 && !HasFailure(); ++at) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(at));
      const std::string &kernel = kernels[random() % kernels.size()];
      const std::string path = folder() + "/" + kernel;
      unsigned choice = random() % 100;
      if (choice < 50) {
        step([&] { furnsh_c(path.c_str()); }, [&] { m_model.load(kernel); });
      }
      else if (choice < 85) {
        step([&] { unload_c(path.c_str()); }, [&] { m_model.unload(kernel); });
      }
      else if (choice < 92) {
        writeRandomKernel(kernel, random);
      }
      else if (choice < 99) {
        Assignment assignment = randomAssignment(random, false);
        step(
            [&] {
              if (assignment.numeric) {
                pdpool_c(assignment.name.c_str(), static_cast<SpiceInt>(assignment.numbers.size()),
                         assignment.numbers.data());
              }
              else {
                char values[2][2] = {{0}};
                for (size_t i = 0; i < assignment.strings.size(); ++i) {
                  values[i][0] = assignment.strings[i][0];
                }
                pcpool_c(assignment.name.c_str(), static_cast<SpiceInt>(assignment.strings.size()), 2, values);
              }
            },
            [&] { m_model.assign(assignment); });
      }
      else {
        step([] { kclear_c(); }, [&] { m_model.clear(); });
      }
      expectTheModelsPool();
      expectTheModelsFiles();
    }
  }
}

// Two loads of a kernel that appends to a variable before it replaces it
// with another type, once what stood between them is gone, meet: the second
// append no longer fits what the first load left, so the unload that would
// bring them together is refused.
TEST_F(RepeatedLoadsTest, TwoLoadsOfAKernelThatMeetAreCheckedAgainstEachOther) {
  std::string twice = writeKernel("twice.tk", "\\begindata\nX += 'a'\nX = 1\n");
  std::string between = writeKernel("between.tk", "\\begindata\nX = 'b'\n");
  furnsh_c(twice.c_str());
  furnsh_c(between.c_str());
  furnsh_c(twice.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  unload_c(between.c_str());
  EXPECT_EQ(shortMessage(), "SPICE(TYPEMISMATCH)");
  reset_c();
  SpiceInt count = -1;
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, 2);
  furnsh_c(twice.c_str());
  EXPECT_EQ(shortMessage(), "SPICE(TYPEMISMATCH)") << "a load right after its own meets it the same way";
}

// A planetary constants kernel of a thousand assignments.
std::string constantsText() {
  std::string text = "KPL/PCK\n\\begindata\n";
  for (int body = 1000; body < 2000; ++body) {
    text += "BODY" + std::to_string(body) + "_RADII = ( 1.5 2.5 3.5 )\n";
  }
  return text;
}

// Loaded again and again, a kernel is held once: each further load keeps a
// record of itself, not another copy of what the kernel assigns.
TEST_F(RepeatedLoadsTest, ALoadAgainKeepsNoFurtherCopy) {
  std::string path = writeKernel("constants.tpc", constantsText());
  long before = bytesHeld;
  furnsh_c(path.c_str());
  long first = bytesHeld - before;
  const int further = 500;
  for (int i = 0; i < further; ++i) {
    furnsh_c(path.c_str());
  }
  ASSERT_FALSE(failed_c()) << longMessage();
  long each = (bytesHeld - before - first) / further;
  EXPECT_LT(each, first / 100) << "the first load holds " << first << " bytes";
  for (int i = 0; i <= further; ++i) {
    unload_c(path.c_str());
  }
  SpiceInt count = -1;
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, 0);
}

// An unload works out again only what the kernels it takes back changed,
// so what it makes does not grow with how often kernels were loaded: after
// 300 loads of a meta-kernel that lists a large kernel, as a script that
// furnishes its meta-kernel once per image makes them, unloading a small
// kernel and then one load of the meta-kernel makes as many allocations as
// after two loads.
TEST_F(RepeatedLoadsTest, AnUnloadMakesNoMoreAllocationsAfterManyLoads) {
  std::string large = writeKernel("constants.tpc", constantsText());
  std::string meta = writeKernel("image.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + large + "' )\n");
  std::string small = writeKernel("camera.ti", "\\begindata\nINS-1_FOCAL_LENGTH = 50.0\nBODY1000_RADII = 4.0\n");
  auto unloadAllocations = [&](int loads) {
    kclear_c();
    for (int i = 0; i < loads; ++i) {
      furnsh_c(meta.c_str());
    }
    furnsh_c(small.c_str());
    long start = allocations;
    unload_c(small.c_str());
    long other = allocations - start;
    start = allocations;
    unload_c(meta.c_str());
    EXPECT_FALSE(failed_c()) << longMessage();
    return std::make_pair(other, allocations - start);
  };
  std::pair<long, long> afterTwo = unloadAllocations(2);
  std::pair<long, long> afterMany = unloadAllocations(300);
  EXPECT_EQ(afterMany, afterTwo);
}

}
