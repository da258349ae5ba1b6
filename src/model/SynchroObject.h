#pragma once
// Locks of the object lists. The lists are changed only on the main thread; the lock lets a painting
// thread create and destroy iterators while the main thread works.

#include <mutex>

namespace vorlan {

class TTesrakSynchroObject {
 public:
  virtual ~TTesrakSynchroObject() = default;
  virtual void Lock() {}
  virtual void Unlock() {}
};

// Re-entrant for the thread that holds it.
class TTesrakCriticalSection : public TTesrakSynchroObject {
 public:
  void Lock() override { Mutex.lock(); }
  void Unlock() override { Mutex.unlock(); }

 private:
  std::recursive_mutex Mutex;
};

// Holds a synchro object locked for the life of a scope.
class TSynchroLock {
 public:
  explicit TSynchroLock(TTesrakSynchroObject& object) : Object(object) { Object.Lock(); }
  ~TSynchroLock() { Object.Unlock(); }
  TSynchroLock(const TSynchroLock&) = delete;
  TSynchroLock& operator=(const TSynchroLock&) = delete;

 private:
  TTesrakSynchroObject& Object;
};

}  // namespace vorlan
