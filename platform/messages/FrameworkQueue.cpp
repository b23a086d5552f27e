/*
 * Makes one serial queue on the first call and shares it afterwards.
 */
#include "messages/FrameworkQueue.h"

namespace messages {
std::shared_ptr<dispatch::Queue> frameworkQueue() {
  static std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::serial("messages framework");
  return queue;
}
}  // namespace messages
