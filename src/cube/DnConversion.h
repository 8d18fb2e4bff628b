#ifndef DnConversion_h
#define DnConversion_h

#include "PixelType.h"

namespace Tavi {
  /**
   * Converts runs of a cube's stored elements (its DNs, in the file's byte
   * order) into doubles and back, for one pixel type, byte order and scaling.
   * Valid elements are scaled by the base and multiplier; the special values
   * map to and from the codes that the type reserves for them.
   *
   * The loops are chosen once, when the conversion is made: the widest vector
   * kernels that the processor runs take the front of each run and scalar
   * loops the rest, so that no pixel loop decides the type, the byte order or
   * the processor per pixel. Every choice gives the bits of the plain scalar
   * formulas, each product and each sum rounded on its own; a narrower choice
   * than the processor allows exists so that each kernel set can be run and
   * compared with the others on one machine.
   */
  class DnConversion {
    public:
      //! Sets of conversion loops, narrowest first; a wider set runs in front of the narrower ones.
      enum Kernels { Scalar, Avx2, Avx512 };

      //! Converts count stored elements into doubles and their native-order copies.
      using ReadRun = void (*)(const char *stored, double *values, char *raw, int count,
                               const double *byteTable, double base, double multiplier);
      //! Converts count doubles into stored elements.
      using WriteRun = void (*)(const double *values, char *stored, int count, double base,
                                double multiplier);

      /**
       * The conversion of one stored type, byte order and scaling, with the
       * widest kernel set that may serve it; a wider set than the processor
       * runs is narrowed to what it runs.
       */
      DnConversion(PixelType type, bool swapBytes, double base, double multiplier,
                   Kernels widest = processorKernels());

      //! The widest kernel set this processor runs; it runs every narrower one as well.
      static Kernels processorKernels();

      //! The doubles of count stored elements; raw, when given, receives the elements in host order.
      void toDoubles(const char *stored, double *values, char *raw, int count) const {
        m_readRun(stored, values, raw, count, m_byteTable, m_base, m_multiplier);
      }

      //! The stored elements of count doubles.
      void toStored(const double *values, char *stored, int count) const {
        m_writeRun(values, stored, count, m_base, m_multiplier);
      }

    private:
      ReadRun m_readRun;
      WriteRun m_writeRun;
      double m_base;
      double m_multiplier;
      //! The double of every single byte, for single-byte cubes.
      double m_byteTable[256];
  };
}

#endif
