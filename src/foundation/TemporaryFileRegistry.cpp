#include "TemporaryFileRegistry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QFile>

#include <sys/types.h>
#include <unistd.h>

static_assert(ATOMIC_POINTER_LOCK_FREE == 2 && ATOMIC_BOOL_LOCK_FREE == 2,
              "a signal handler may only use lock-free atomics");

namespace Tavi {
  namespace {
    //! A recorded name: made whole before it is published, never changed after.
    struct Record {
      pid_t owner;
      char path[1];
    };

    Record *newRecord(const QString &path) {
      const QByteArray native = QFile::encodeName(path);
      void *memory = std::malloc(offsetof(Record, path) + size_t(native.size()) + 1);
      if (!memory) throw std::bad_alloc();
      Record *record = static_cast<Record *>(memory);
      record->owner = ::getpid();
      std::memcpy(record->path, native.constData(), size_t(native.size()) + 1);
      return record;
    }

    //! Set once removal begins; from then on no record is freed.
    std::atomic<bool> removing(false);
  }


  struct TemporaryFileRegistry::Slot {
    std::atomic<Record *> record;
  };


  namespace {
    // Plain members only, so that the static first block is zero before any code runs.
    struct Block {
      static const int SlotCount = 64;
      TemporaryFileRegistry::Slot entries[SlotCount];
      std::atomic<Block *> next;
    };

    Block firstBlock;
  }


  TemporaryFileRegistry::Registration::Registration(const QString &path) : m_slot(nullptr) {
    Record *record = newRecord(path);
    Block *block = &firstBlock;
    while (!m_slot) {
      for (Slot &slot : block->entries) {
        Record *empty = nullptr;
        if (slot.record.compare_exchange_strong(empty, record)) {
          m_slot = &slot;
          break;
        }
      }
      if (m_slot) break;
      Block *next = block->next.load();
      if (!next) {
        Block *fresh = new Block();
        if (block->next.compare_exchange_strong(next, fresh)) {
          next = fresh;
        }
        else {
          delete fresh;
        }
      }
      block = next;
    }
  }


  /**
   * The slot is emptied before removal is looked at, and removeAll() sets
   * removal before it reads the slots: so either the handler saw the slot
   * empty or this sees removal begun, and a record the handler may read is
   * never freed.
   */
  TemporaryFileRegistry::Registration::~Registration() {
    Record *record = m_slot->record.exchange(nullptr);
    if (!removing.load()) {
      std::free(record);
    }
  }


  void TemporaryFileRegistry::Registration::fileMade() const {
    if (removing.load()) {
      ::unlink(m_slot->record.load()->path);
    }
  }


  void TemporaryFileRegistry::beginRemoval() {
    removing.store(true);
  }


  bool TemporaryFileRegistry::removalBegun() {
    return removing.load();
  }


  void TemporaryFileRegistry::removeAll() {
    beginRemoval();
    const pid_t self = ::getpid();
    for (Block *block = &firstBlock; block; block = block->next.load()) {
      for (Slot &slot : block->entries) {
        const Record *record = slot.record.load();
        if (record && record->owner == self) {
          ::unlink(record->path);
        }
      }
    }
  }
}
