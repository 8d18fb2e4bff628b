/*
 * Holds the chosen bytes in its own member until WriteInit copies them into the inherited buffer,
 * which bytes() reads.
 */
#ifndef BytesBlob_h
#define BytesBlob_h

#include <cstring>

#include <QByteArray>
#include <QString>

#include "Blob.h"

namespace Tavi {
  namespace Testing {
    //! A blob whose bytes the test chooses, and whose bytes read back can be compared.
    class BytesBlob : public Blob {
      public:
        BytesBlob(const QString &name, const QString &type,
                  const QByteArray &bytes = QByteArray())
            : Blob(name, type), m_bytes(bytes) {}

        // Copies the buffer, not m_bytes, so the constructor's bytes do not show here before
        // WriteInit runs.
        QByteArray bytes() const {
          return QByteArray(p_buffer, p_nbytes);
        }

      protected:
        void WriteInit() override {
          // Frees the earlier buffer, so that writing twice does not leak.
          delete[] p_buffer;
          p_nbytes = m_bytes.size();
          p_buffer = new char[p_nbytes];
          std::memcpy(p_buffer, m_bytes.constData(), p_nbytes);
        }

      private:
        QByteArray m_bytes;
    };
  }
}

#endif
