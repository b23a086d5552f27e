#pragma once
// Which lock guards which data, in a form clang checks (-Wthread-safety, on in clang builds):
// a member declared GUARDED_BY(mutex_) may only be touched while mutex_ is held, a function
// declared REQUIRES(mutex_) only called so. Other compilers see no attributes.
//
//   foundation::Mutex mutex_;
//   int count_ GUARDED_BY(mutex_) = 0;
//   void add() { foundation::MutexLock lock(mutex_); ++count_; }
//
// A condition variable waits on lock.native() (std::condition_variable takes a
// std::unique_lock); a predicate that reads guarded data is declared REQUIRES(mutex_) too.
#include <mutex>

#if defined(__clang__)
#define VELORA_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VELORA_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) VELORA_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY VELORA_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) VELORA_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) VELORA_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) VELORA_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VELORA_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VELORA_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) VELORA_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) VELORA_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VELORA_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VELORA_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace foundation {

// A std::mutex the analysis knows as a lock.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
  // The mutex itself, for what needs the standard type (MutexLock::native()).
  std::mutex& native() { return mutex_; }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope (std::unique_lock underneath, so a condition variable can wait
// on it).
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.native()) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  // Lets go of the mutex before the scope ends, and takes it again.
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }
  // For std::condition_variable::wait: it releases and takes the mutex again inside, and the
  // caller holds it again when wait returns.
  std::unique_lock<std::mutex>& native() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace foundation
