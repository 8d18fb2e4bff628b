#ifndef LabelsWithAnErrorAtTheirEnd_h
#define LabelsWithAnErrorAtTheirEnd_h

#include <gtest/gtest.h>

#include <vector>

#include <QString>

#include "FailureText.h"
#include "Pvl.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! A label whose error lies at its end, and the line the Pvl reader names for it.
    struct LabelWithAnErrorAtItsEnd {
      const char *text;
      int line;
    };

    /**
     * Writes each label into a file of the name, in a folder of its own, and
     * hands the file's path and the Pvl reader's error for it, rendered
     * without file and line, to the check: a reader of the label through a
     * file it holds meets the end of the file before it can tell the line,
     * and must step back there as a file stream does to name the same line.
     * The Pvl reader's error must name the label's line.
     */
    template <typename Check>
    void checkLabelsWithAnErrorAtTheirEnd(const std::vector<LabelWithAnErrorAtItsEnd> &labels,
                                          const QString &fileName, Check check) {
      for (const LabelWithAnErrorAtItsEnd &label : labels) {
        SCOPED_TRACE(label.text);
        TemporaryFolder folder;
        const QString path = folder.writeFile(fileName, label.text);
        const QString alone = failureOf([&] { Pvl read(path); }, QString());
        ASSERT_TRUE(
            alone.contains("Error in PVL file on line [" + QString::number(label.line) + "]"))
            << alone.toStdString();
        check(path, alone);
      }
    }
  }
}

#endif
