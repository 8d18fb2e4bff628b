#ifndef StableMergeSort_h
#define StableMergeSort_h

#include <algorithm>

namespace Tavi {
  namespace ZeruRir {
    /**
     * A stable merge sort by halving, merging in place by rotations, with
     * cut points found by lower- and upper-bound searches by halving. Every
     * access stays between the ends of the range it was given, whatever the
     * comparison answers, so it may be handed a comparison that is no strict
     * weak ordering (the network editor's table sort XORs its comparison with
     * the column's direction), where std::stable_sort is undefined. The
     * comparison may throw; the range is then left in some permutation of
     * its elements.
     */
    class StableMergeSort {
      public:
        template <typename Iterator, typename LessThan>
        static void sort(Iterator begin, Iterator end, LessThan &lessThan) {
          const auto span = end - begin;
          if (span < 2) {
            return;
          }
          const Iterator middle = begin + span / 2;
          sort(begin, middle, lessThan);
          sort(middle, end, lessThan);
          merge(begin, middle, end, lessThan);
        }

      private:
        template <typename Iterator, typename LessThan>
        static void merge(Iterator begin, Iterator pivot, Iterator end, LessThan &lessThan) {
          const auto len1 = pivot - begin;
          const auto len2 = end - pivot;
          if (len1 == 0 || len2 == 0) {
            return;
          }
          if (len1 + len2 == 2) {
            if (lessThan(*(begin + 1), *begin)) {
              std::iter_swap(begin, begin + 1);
            }
            return;
          }

          Iterator firstCut;
          Iterator secondCut;
          decltype(end - begin) len2Half;
          if (len1 > len2) {
            firstCut = begin + len1 / 2;
            secondCut = lowerBound(pivot, end, *firstCut, lessThan);
            len2Half = secondCut - pivot;
          }
          else {
            len2Half = len2 / 2;
            secondCut = pivot + len2Half;
            firstCut = upperBound(begin, pivot, *secondCut, lessThan);
          }

          std::rotate(firstCut, pivot, secondCut);
          const Iterator newPivot = firstCut + len2Half;
          merge(begin, firstCut, newPivot, lessThan);
          merge(newPivot, secondCut, end, lessThan);
        }

        //! The first position in [begin, end) whose element is not before the value.
        template <typename Iterator, typename T, typename LessThan>
        static Iterator lowerBound(Iterator begin, Iterator end, const T &value,
                                   LessThan &lessThan) {
          auto length = end - begin;
          while (length > 0) {
            const auto half = length / 2;
            const Iterator middle = begin + half;
            if (lessThan(*middle, value)) {
              begin = middle + 1;
              length -= half + 1;
            }
            else {
              length = half;
            }
          }
          return begin;
        }

        //! The first position in [begin, end) whose element is after the value.
        template <typename Iterator, typename T, typename LessThan>
        static Iterator upperBound(Iterator begin, Iterator end, const T &value,
                                   LessThan &lessThan) {
          auto length = end - begin;
          while (length > 0) {
            const auto half = length / 2;
            const Iterator middle = begin + half;
            if (lessThan(value, *middle)) {
              length = half;
            }
            else {
              begin = middle + 1;
              length -= half + 1;
            }
          }
          return begin;
        }
    };
  }
}

#endif
