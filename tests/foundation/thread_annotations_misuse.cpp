// Compiled alone by the clang build's test "ThreadAnnotationsCatchAnUnlockedRead", which
// passes only when the compiler refuses this file: a guarded member read without its lock.
#include "foundation/ThreadAnnotations.h"

namespace {

class Counter {
 public:
  int read() const { return count_; }  // the fault: mutex_ is not held
  void add() {
    foundation::MutexLock lock(mutex_);
    ++count_;
  }

 private:
  mutable foundation::Mutex mutex_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

int main() {
  Counter counter;
  counter.add();
  return counter.read();
}
