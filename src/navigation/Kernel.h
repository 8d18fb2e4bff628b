#ifndef Kernel_h
#define Kernel_h

#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * One answer of the kernel database: the kernel files to load, in load
   * order, and their quality. The qualities are bits whose numeric order is
   * the order of quality, so that a priority queue of kernels holds the best
   * on top.
   */
  class Kernel {
    public:
      enum Type : int {
        Predicted = 1,
        Nadir = 2,
        Reconstructed = 4,
        Smithed = 8
      };

      Kernel();
      Kernel(Type type, const QStringList &kernels);

      //! "Predicted", "Nadir", "Reconstructed", "Smithed", or "Unknown" for any other value.
      static QString typeEnum(const Type &type);
      //! The type a text names, blanks and case aside; 0 for any other text.
      static Type typeEnum(const QString &type);

      Type type() const;
      void setType(const Type &type);
      QStringList kernels() const;
      void setKernels(const QStringList &data);
      void push_back(const QString &str);
      int size() const;

      QString operator[](int index) const;
      QString &operator[](int index);
      //! Ordered by quality alone.
      bool operator<(const Kernel &other) const;

    private:
      QStringList m_kernels;
      Type m_kernelType;
  };
}

#endif
