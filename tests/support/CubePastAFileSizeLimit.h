#ifndef CubePastAFileSizeLimit_h
#define CubePastAFileSizeLimit_h

#include <memory>

#include <QString>

#include "Cube.h"
#include "FailureText.h"
#include "FileSizeLimit.h"
#include "LineManager.h"

namespace Tavi {
  namespace Testing {
    /**
     * A new cube whose lines are written past a file size limit, as on a
     * full disk: 512 x 512 Real pixels in Bsq, 1 MiB, its file sized whole
     * when it is made, so that a limit of 200 KiB set afterwards refuses the
     * writes of its later lines. The background writer meets the refusal,
     * and a later write, or the close where every line was queued first,
     * reports it. The limit holds from the writing of the lines until it is
     * lifted or the object goes.
     */
    class CubePastAFileSizeLimit {
      public:
        explicit CubePastAFileSizeLimit(const QString &name) {
          m_cube.setDimensions(512, 512, 1);
          m_cube.setFormat(Cube::Bsq);
          m_cube.create(name);
        }

        //! The failure of writing every line under the limit, "no failure" when none met them.
        QString failureOfWritingItsLines() {
          m_limit.reset(new FileSizeLimit(200 * 1024));
          LineManager line(m_cube);
          return failureOf([&] {
            for (line.first(); !line.atEnd(); line.advance()) m_cube.write(line);
          });
        }

        void liftTheLimit() {
          m_limit.reset();
        }

        //! The failure of closing the cube, "no failure" when none.
        QString failureOfClosing() {
          return failureOf([&] { m_cube.close(); });
        }

      private:
        Cube m_cube;
        //! Declared after the cube, so that the limit is lifted before the cube goes.
        std::unique_ptr<FileSizeLimit> m_limit;
    };
  }
}

#endif
