#pragma once
// WorkerPool: a persistent pool of worker threads for splitting one large render into parts.
// The threads are made once, on first use, and live as long as the process. parallelFor may
// be called from many threads at once; the calling thread works on its own job too, so a call
// always finishes even when every worker is busy with other jobs.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"

namespace imaging {

class VELORA_EXPORT WorkerPool {
 public:
  // The process-wide pool, made on first use: StartOptions::workerThreads workers, by default
  // one per processor beyond the caller's.
  static WorkerPool& shared();

  explicit WorkerPool(std::size_t workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t workers() const { return threads_.size(); }

  // Calls body(begin, end) over [0, count) in parts of at most `grain` (at least 1) items, on
  // the pool and the calling thread; returns when every part is done. At most `maxThreads`
  // threads (the caller included) take part; 0 means all. body must not throw.
  void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body,
                   std::size_t maxThreads = 0);

  struct Job;

 private:
  void work();

  std::vector<std::thread> threads_;
  foundation::Mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace imaging
