// Reading and writing a label with a 20000-value array spread over 2000
// lines and 2000 small groups, each printed beside a plain copy of the same
// text through a string stream.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "Pvl.h"

using namespace Tavi;

namespace {
  std::string makeLabel() {
    std::string text = "Big = (";
    for (int i = 0; i < 20000; i++) {
      text += std::to_string(i * 1.5) + (i < 19999 ? ", " : ")");
      if (i % 10 == 9) {
        text += "\n";
      }
    }
    text += "\n";
    for (int g = 0; g < 2000; g++) {
      text += "Group = G" + std::to_string(g) +
              "\n  A = 1\n  B = (1, 2, 3) <m>\n  C = \"some text here\"\nEnd_Group\n";
    }
    return text + "End\n";
  }

  template <class Action>
  double milliseconds(Action action) {
    auto start = std::chrono::steady_clock::now();
    action();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
  }
}

int main() {
  const std::string text = makeLabel();
  Pvl label;

  double copy = milliseconds([&] {
    std::stringstream in(text);
    std::ostringstream out;
    out << in.rdbuf();
  });
  double read = milliseconds([&] {
    std::stringstream in(text);
    in >> label;
  });
  std::string written;
  double write = milliseconds([&] {
    std::ostringstream out;
    out << label;
    written = out.str();
  });

  std::printf("label of %zu bytes: copy %.2f ms, read %.2f ms, write %.2f ms (%zu bytes)\n",
              text.size(), copy, read, write, written.size());
  return 0;
}
