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
// A lock reached through a function is named by the call, and a static local may be guarded:
//
//   foundation::Mutex& tableMutex();
//   std::map<int, int>& table() REQUIRES(tableMutex());
//   static std::vector<int> seen GUARDED_BY(seenMutex);
#include <mutex>
#include <shared_mutex>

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
#define ACQUIRE_SHARED(...) VELORA_THREAD_ATTRIBUTE(acquire_shared_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) VELORA_THREAD_ATTRIBUTE(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) VELORA_THREAD_ATTRIBUTE(release_generic_capability(__VA_ARGS__))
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

// A std::shared_mutex the analysis knows: many readers or one writer.
class CAPABILITY("shared mutex") SharedMutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  void lock_shared() ACQUIRE_SHARED() { mutex_.lock_shared(); }
  void unlock_shared() RELEASE_SHARED() { mutex_.unlock_shared(); }

 private:
  std::shared_mutex mutex_;
};

// Holds a SharedMutex for writing for its scope.
class SCOPED_CAPABILITY WriterLock {
 public:
  explicit WriterLock(SharedMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~WriterLock() RELEASE() { mutex_.unlock(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  SharedMutex& mutex_;
};

// Holds a SharedMutex for reading for its scope.
class SCOPED_CAPABILITY ReaderLock {
 public:
  explicit ReaderLock(SharedMutex& mutex) ACQUIRE_SHARED(mutex) : mutex_(mutex) { mutex_.lock_shared(); }
  ~ReaderLock() RELEASE_GENERIC() { mutex_.unlock_shared(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

 private:
  SharedMutex& mutex_;
};

}  // namespace foundation
