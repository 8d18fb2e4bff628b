// An export is written under a temporary name beside the product's own and
// takes it only once whole: a run killed part way (SIGKILL) or failing part
// way leaves nothing cut short under the product's name, neither while it
// writes nor after, and a product of that name from another run stays byte
// for byte; a failed run removes only its own temporary file.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "FileSizeLimit.h"
#include "FilesBelow.h"
#include "ImageFormatFixture.h"
#include "PartialFile.h"
#include "PausedChild.h"
#include "ProcessExportPds.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ExportUnderTemporaryName : public ImageFormatFixture {
    protected:
      void SetUp() override {
        std::vector<double> noise(256 * 256);
        unsigned state = 7;
        for (double &value : noise) {
          state = state * 1103515245u + 12345u;
          value = 1 + (state >> 16) % 255;
        }
        m_cube = channel("in.cub", 256, 256, noise);
      }

      //! An attached PDS product as a program writes one: through a PartialFile.
      void exportPds(const QString &product) {
        ProcessExportPds process;
        process.SetInputCube(m_cube, CubeAttributeInput());
        process.StandardPdsLabel(ProcessExportPds::Image);
        process.LabelSize();
        PartialFile partial(product);
        std::ofstream stream = partial.stream();
        process.OutputLabel(stream);
        process.StartProcess(stream);
        stream.close();
        if (!stream) throw IException(IException::IoError, "not written", TAVI_FILEINFO);
        partial.keep();
        process.EndProcess();
      }

      void exportDetachedLabel(const QString &label) {
        ProcessExportPds process;
        process.SetInputCube(m_cube, CubeAttributeInput());
        process.SetDetached(label);
        process.StandardPdsLabel(ProcessExportPds::Image);
        process.OutputDetachedLabel();
      }

      //! The exports of a product of a name, and how many bytes of it a stop comes at.
      struct Export {
        QString name;
        std::int64_t stopAt;
        std::function<void(const QString &)> write;
      };

      std::vector<Export> exports() {
        std::vector<Export> all = {
            {"product.img", 20000, [this](const QString &name) { exportPds(name); }},
            {"product.lbl", 300, [this](const QString &name) { exportDetachedLabel(name); }},
        };
        for (const QString format : {"png", "tiff", "jp2"}) {
          all.push_back({"image." + format, 4096, [this, format](const QString &name) {
                           exported(format, bytes({m_cube, m_cube, m_cube}),
                                    QFileInfo(name).fileName());
                         }});
        }
        return all;
      }

      //! The files of the folder, the input cube's aside, without temporary ones.
      QMap<QString, QByteArray> products() const {
        QMap<QString, QByteArray> files = filesBelow(m_folder.path());
        files.remove("in.cub");
        for (const QString &file : files.keys()) {
          if (file.contains(".new-")) files.remove(file);
        }
        return files;
      }

      QStringList temporaryFiles() const {
        return QDir(m_folder.path()).entryList({"*.new-*"}, QDir::Files);
      }

      QString m_cube;
  };
}

TEST_F(ExportUnderTemporaryName, AnExportKilledPartWayLeavesNoProductCutShort) {
  for (const Export &product : exports()) {
    for (bool earlier : {false, true}) {
      SCOPED_TRACE((product.name + (earlier ? " over another run's" : "")).toStdString());
      const QString name = m_folder.filePath(product.name);
      if (earlier) m_folder.writeFile(product.name, "another run's product\n");
      const QMap<QString, QByteArray> before = products();

      PausedChild run([&] { product.write(name); }, product.stopAt);
      ASSERT_TRUE(run.paused());
      EXPECT_EQ(products(), before);
      EXPECT_EQ(run.endWith(SIGKILL), SIGKILL);
      EXPECT_EQ(products(), before);
      for (const QString &file : temporaryFiles()) QFile::remove(m_folder.filePath(file));
      QFile::remove(name);
    }
  }
}

TEST_F(ExportUnderTemporaryName, AFailedExportRemovesOnlyItsOwnFile) {
  for (const Export &product : exports()) {
    SCOPED_TRACE(product.name.toStdString());
    m_folder.writeFile(product.name, "another run's product\n");
    const QMap<QString, QByteArray> before = products();
    {
      FileSizeLimit limit(product.stopAt);
      EXPECT_THROW(product.write(m_folder.filePath(product.name)), IException);
    }
    EXPECT_EQ(products(), before);
    EXPECT_EQ(temporaryFiles(), QStringList());

    product.write(m_folder.filePath(product.name));
    EXPECT_NE(products(), before);
    EXPECT_EQ(temporaryFiles(), QStringList());
  }
}
