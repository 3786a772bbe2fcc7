// A mutex that lends its holder the priority of the thread waiting for it.
#pragma once

#include <pthread.h>

namespace platform {

// The lock the 1 ms tick shares with the frame. The timer thread runs at a real-time priority
// (platform/timer.h); when the main thread, at normal priority, holds the lock and is pre-empted
// by other programs on a busy machine, the tick would wait for it as long as the scheduler keeps
// the main thread off the core (stalls of over 100 ms measured with both cores busy, each
// costing a hundred skipped ticks). With priority inheritance the holder runs at the waiter's
// priority until it lets go. Without the right to real-time priority it is a plain mutex.
// Meets the standard Lockable requirements (std::lock_guard, std::unique_lock). Any thread.
class PriorityInheritingMutex {
 public:
  PriorityInheritingMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~PriorityInheritingMutex() { pthread_mutex_destroy(&mutex_); }
  PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
  PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;

  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace platform
