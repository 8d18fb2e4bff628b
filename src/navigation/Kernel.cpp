/*
 * Holds a list of kernel files with one quality, and converts that quality to and from text.
 * KernelDb fills its queues with these objects, and the comparison brings the highest quality to
 * the top. The value 0, which the enumeration does not name, stands for no quality: a default
 * kernel has it, unrecognised text yields it, and it ranks below the four named values.
 */
#include "Kernel.h"

#include "IException.h"

namespace Tavi {
  namespace {
    // Both index operators call this first, because Qt's own list indexing checks the range by
    // assertion only. With 3 files, 0 to 2 pass and 3 throws.
    void requireIndex(int index, int size) {
      if (index < 0 || index >= size) {
        throw IException(IException::ProgrammerError,
                         QString("Kernel file index [%1] is out of range; the kernel holds [%2] "
                                 "files")
                             .arg(index)
                             .arg(size),
                         TAVI_FILEINFO);
      }
    }
  }

  Kernel::Kernel() : m_kernelType(static_cast<Type>(0)) {
  }

  Kernel::Kernel(Type type, const QStringList &kernels) : m_kernels(kernels), m_kernelType(type) {
  }

  QString Kernel::typeEnum(const Type &type) {
    switch (type) {
      case Predicted: return "Predicted";
      case Nadir: return "Nadir";
      case Reconstructed: return "Reconstructed";
      case Smithed: return "Smithed";
    }
    return "Unknown";
  }

  Kernel::Type Kernel::typeEnum(const QString &type) {
    // Blanks at the ends go and inner runs shrink to one, so " smithed " still gives Smithed.
    const QString upper = type.simplified().toUpper();
    if (upper == "PREDICTED") return Predicted;
    if (upper == "NADIR") return Nadir;
    if (upper == "RECONSTRUCTED") return Reconstructed;
    if (upper == "SMITHED") return Smithed;
    return static_cast<Type>(0);
  }

  Kernel::Type Kernel::type() const {
    return m_kernelType;
  }

  void Kernel::setType(const Type &type) {
    m_kernelType = type;
  }

  QStringList Kernel::kernels() const {
    return m_kernels;
  }

  void Kernel::setKernels(const QStringList &data) {
    m_kernels = data;
  }

  void Kernel::push_back(const QString &str) {
    m_kernels.push_back(str);
  }

  int Kernel::size() const {
    return m_kernels.size();
  }

  QString Kernel::operator[](int index) const {
    requireIndex(index, size());
    return m_kernels[index];
  }

  // The reference points into the list, so adding files or replacing the list can invalidate it.
  QString &Kernel::operator[](int index) {
    requireIndex(index, size());
    return m_kernels[index];
  }

  bool Kernel::operator<(const Kernel &other) const {
    return static_cast<int>(m_kernelType) < static_cast<int>(other.m_kernelType);
  }
}
