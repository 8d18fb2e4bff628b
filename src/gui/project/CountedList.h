#ifndef CountedList_h
#define CountedList_h

#include <QList>
#include <QObject>

namespace Tavi {
  /**
   * The changing operations of a list of project objects, each followed by
   * the owner's countChanged signal with the new count, under the rules the
   * project lists share: an operation that may leave the count unchanged
   * (clear, removeAll, removeOne, appending an empty list with << or +=,
   * swap, assignment) announces only a change it made; the others announce
   * every call, also removeAt with an index outside the list. Reading
   * operations are QList's own and announce nothing.
   *
   * Derived is the QObject list class that declares countChanged(int).
   */
  template <typename Derived, typename Item>
  class CountedList : public QList<Item> {
    public:
      using Base = QList<Item>;
      using iterator = typename Base::iterator;

      void append(const Item &value) {
        Base::append(value);
        announce();
      }
      void append(const QList<Item> &values) {
        Base::append(values);
        announce();
      }
      void push_back(const Item &value) { append(value); }
      void prepend(const Item &value) {
        Base::prepend(value);
        announce();
      }
      void push_front(const Item &value) { prepend(value); }
      void insert(int i, const Item &value) {
        Base::insert(i, value);
        announce();
      }
      iterator insert(iterator before, const Item &value) {
        iterator result = Base::insert(before, value);
        announce();
        return result;
      }
      iterator erase(iterator pos) {
        iterator result = Base::erase(pos);
        announce();
        return result;
      }
      iterator erase(iterator begin, iterator end) {
        iterator result = Base::erase(begin, end);
        announce();
        return result;
      }
      void removeAt(int i) {
        if (i >= 0 && i < Base::count()) {
          Base::removeAt(i);
        }
        announce();
      }
      void removeFirst() {
        Base::removeFirst();
        announce();
      }
      void removeLast() {
        Base::removeLast();
        announce();
      }
      int removeAll(const Item &value) {
        const int removed = Base::removeAll(value);
        if (removed) {
          announce();
        }
        return removed;
      }
      bool removeOne(const Item &value) {
        const bool removed = Base::removeOne(value);
        if (removed) {
          announce();
        }
        return removed;
      }
      Item takeAt(int i) {
        Item result = Base::takeAt(i);
        announce();
        return result;
      }
      Item takeFirst() {
        Item result = Base::takeFirst();
        announce();
        return result;
      }
      Item takeLast() {
        Item result = Base::takeLast();
        announce();
        return result;
      }
      void clear() {
        const bool wasEmpty = Base::isEmpty();
        Base::clear();
        if (!wasEmpty) {
          announce();
        }
      }
      void swap(QList<Item> &other) {
        const int before = Base::count();
        Base::swap(other);
        announceIfChanged(before);
      }

      Derived &operator<<(const Item &value) {
        append(value);
        return derived();
      }
      Derived &operator<<(const QList<Item> &values) {
        Base::append(values);
        if (!values.isEmpty()) {
          announce();
        }
        return derived();
      }
      Derived &operator+=(const Item &value) { return *this << value; }
      Derived &operator+=(const QList<Item> &values) { return *this << values; }
      Derived &operator=(const QList<Item> &rhs) {
        const int before = Base::count();
        Base::operator=(rhs);
        announceIfChanged(before);
        return derived();
      }

    protected:
      CountedList() = default;
      CountedList(const CountedList &other) = default;
      //! Assignment of the items only; the derived list adds its own fields and the signal.
      void assignItems(const QList<Item> &rhs) { Base::operator=(rhs); }
      void announceIfChanged(int before) {
        if (Base::count() != before) {
          announce();
        }
      }

    private:
      Derived &derived() { return static_cast<Derived &>(*this); }
      void announce() { emit derived().countChanged(Base::count()); }
  };
}

#endif
