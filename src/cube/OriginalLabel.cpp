/*
 * Carries a label into and out of a blob's bytes: WriteInit appends the text of m_originalLabel to
 * the buffer, and ReturnLabels parses that buffer.
 */
#include "OriginalLabel.h"

#include "PvlBlobText.h"

namespace Tavi {
  OriginalLabel::OriginalLabel() : Blob("TaviCube", "OriginalLabel") {
    m_originalLabel.setTerminator("");
  }

  OriginalLabel::OriginalLabel(const Pvl &label)
      : Blob("TaviCube", "OriginalLabel"), m_originalLabel(label) {
  }

  OriginalLabel::OriginalLabel(const QString &file) : Blob("TaviCube", "OriginalLabel") {
    Blob::Read(file);
  }

  OriginalLabel::~OriginalLabel() = default;

  // A label passed to the constructor appears here only after WriteInit has run.
  Pvl OriginalLabel::ReturnLabels() {
    return pvlFromBlobText(p_buffer, p_nbytes);
  }

  void OriginalLabel::WriteInit() {
    appendPvlText(p_buffer, p_nbytes, m_originalLabel);
  }
}
