#ifndef IndexModelRun_h
#define IndexModelRun_h

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include <QHash>
#include <QString>

namespace Tavi {
  namespace Testing {
    /**
     * The random sequence an index test runs beside a model, a QHash from
     * key to item: each step draws a key of a pool (the empty text, then
     * the prefix followed by 1, 2, ...) and an operation, a number below a
     * hundred. An item is made when its key is entered and kept until the
     * run ends, so that one removed can still be offered to the index as a
     * stranger.
     */
    template <typename Item>
    class IndexModelRun {
      public:
        IndexModelRun(unsigned seed, int pool, const QString &prefix)
            : m_random(seed), m_number(0, pool - 1), m_operation(0, 99), m_pool(pool),
              m_prefix(prefix) {}

        int pool() const { return m_pool; }
        //! A text of its own each time, so that an index sees equal keys at other addresses.
        QString keyOf(int number) const {
          return number == 0 ? QString() : m_prefix + QString::number(number);
        }
        int nextNumber() { return m_number(m_random); }
        QString nextKey() { return keyOf(nextNumber()); }
        int nextOperation() { return m_operation(m_random); }

        QHash<QString, Item *> &model() { return m_model; }
        //! Makes the key's item and enters it in the model.
        Item *enter(const QString &key) {
          m_made.emplace_back(new Item(key));
          m_model.insert(key, m_made.back().get());
          return m_made.back().get();
        }
        //! One of the items made so far, picked by the step; null before the first.
        Item *madeAt(int step) const {
          return m_made.empty() ? nullptr : m_made[std::size_t(step) % m_made.size()].get();
        }

      private:
        std::mt19937 m_random;
        std::uniform_int_distribution<int> m_number;
        std::uniform_int_distribution<int> m_operation;
        int m_pool;
        QString m_prefix;
        std::vector<std::unique_ptr<Item>> m_made;
        QHash<QString, Item *> m_model;
    };
  }
}

#endif
