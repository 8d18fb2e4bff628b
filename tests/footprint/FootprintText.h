#ifndef FootprintText_h
#define FootprintText_h

#include <QByteArray>
#include <QString>

#include <cstring>

#include "Blob.h"
#include "Cube.h"

namespace Tavi {
  namespace Testing {
    /**
     * A footprint blob ("Footprint" of type "Polygon") whose data are given
     * bytes, as another writer may have stored them: WKT text, text with a
     * zero byte in it, or damaged text.
     */
    class FootprintText : public Blob {
      public:
        explicit FootprintText(const QByteArray &bytes)
            : Blob("Footprint", "Polygon"), m_bytes(bytes) {}

      protected:
        void WriteInit() override {
          delete[] p_buffer;
          p_buffer = new char[size_t(m_bytes.size())];
          std::memcpy(p_buffer, m_bytes.constData(), size_t(m_bytes.size()));
          p_nbytes = int(m_bytes.size());
        }

      private:
        QByteArray m_bytes;
    };

    //! Stores the bytes as the footprint of an existing cube.
    inline void storeFootprint(const QString &path, const QByteArray &bytes) {
      Cube cube;
      cube.open(path, "rw");
      FootprintText footprint(bytes);
      cube.write(footprint);
      cube.close();
    }
  }
}

#endif
