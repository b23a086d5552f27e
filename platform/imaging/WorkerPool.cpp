/*
 * Splits an index range into parts that several threads claim from one atomic counter, so a fast
 * thread simply takes more of them. parallelFor queues the same Job once per helper, works on it
 * as well, then sleeps until the count of finished parts reaches the total. Workers sleep until
 * the queue has an entry or the pool is stopping.
 */
#include "imaging/WorkerPool.h"

#include <algorithm>
#include <atomic>

#include "imaging/Start.h"

namespace imaging {

struct WorkerPool::Job {
  // Borrowed from the caller of parallelFor. It is used only for a claimed part, and parallelFor
  // waits for all of those, so a worker arriving late never touches it.
  const std::function<void(std::size_t, std::size_t)>* body;
  std::size_t count;
  std::size_t grain;
  std::size_t parts;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  foundation::Mutex mutex;  // for `finished` only: the counts are atomic
  std::condition_variable finished;

  // Takes parts until none is left; the thread finishing the last part wakes the caller.
  void run() {
    for (;;) {
      // Relaxed order is enough: the counter only has to give each thread a different number, and
      // the queue's mutex already published the other fields.
      const std::size_t part = next.fetch_add(1, std::memory_order_relaxed);
      if (part >= parts) return;
      const std::size_t begin = part * grain;
      (*body)(begin, std::min(count, begin + grain));
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
        // Without the lock, the notification could fall between the caller's test of `done` and
        // its sleep, and be lost.
        foundation::MutexLock lock(mutex);
        finished.notify_all();
      }
    }
  }
};

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool([] {
    const std::size_t chosen = startedOptions().workerThreads;
    // hardware_concurrency() may return 0 when unknown; max() then gives 1, so the pool has no
    // workers and parallelFor runs on its caller.
    return chosen > 0 ? chosen : std::size_t{std::max(1u, std::thread::hardware_concurrency()) - 1};
  }());
  return pool;
}

WorkerPool::WorkerPool(std::size_t workers) {
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    foundation::MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      foundation::MutexLock lock(mutex_);
      wake_.wait(lock.native(), [this]() REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job->run();
  }
}

void WorkerPool::parallelFor(std::size_t count, std::size_t grain,
                             const std::function<void(std::size_t, std::size_t)>& body, std::size_t maxThreads) {
  if (count == 0) return;
  grain = std::max<std::size_t>(1, grain);
  // Rounds up: 10 items with a grain of 4 give 3 parts, the last covering 8 to 10, and at most 2
  // helpers.
  const std::size_t parts = (count + grain - 1) / grain;
  std::size_t helpers = std::min(parts - 1, threads_.size());
  if (maxThreads > 0) helpers = std::min(helpers, maxThreads - 1);
  if (helpers == 0) {
    body(0, count);
    return;
  }
  auto job = std::make_shared<Job>();
  job->body = &body;
  job->count = count;
  job->grain = grain;
  job->parts = parts;
  {
    foundation::MutexLock lock(mutex_);
    // The shared ownership keeps the Job alive for a worker that takes its entry after parallelFor
    // has returned; it finds no part left and drops it.
    for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(job);
  }
  if (helpers == threads_.size()) {
    wake_.notify_all();
  } else {
    for (std::size_t i = 0; i < helpers; ++i) wake_.notify_one();
  }
  job->run();
  foundation::MutexLock lock(job->mutex);
  job->finished.wait(lock.native(), [&] { return job->done.load(std::memory_order_acquire) == parts; });
}

}  // namespace imaging
