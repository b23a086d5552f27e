#include "ReplyBudget.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace widgethost {

std::size_t ReplyBudget::queued() const {
  int bytes = 0;
  if (::ioctl(socket_, SIOCOUTQ, &bytes) != 0 || bytes < 0) return 0;
  return static_cast<std::size_t>(bytes);
}

void ReplyBudget::forgetRead() {
  // The peer reads in order: the packets still queued are the newest ones.
  std::size_t stillQueued = queued();
  std::size_t total = 0;
  for (const auto& packet : unread_) total += packet.queueBytes;
  while (!unread_.empty() && total > stillQueued) {
    total -= unread_.front().queueBytes;
    unreadPixels_ -= unread_.front().pixelBytes;
    unread_.pop_front();
  }
}

bool ReplyBudget::reserve(std::size_t bytes) {
  foundation::MutexLock lock(mutex_);
  forgetRead();
  std::size_t held = unreadPixels_ + reserved_;
  if (held > 0 && held + bytes > bytes_) return false;
  reserved_ += bytes;
  return true;
}

void ReplyBudget::release(std::size_t reserved) {
  foundation::MutexLock lock(mutex_);
  reserved_ -= std::min(reserved, reserved_);
}

void ReplyBudget::sent(std::size_t reserved, std::size_t pixelBytes, std::size_t queuedBefore) {
  foundation::MutexLock lock(mutex_);
  reserved_ -= std::min(reserved, reserved_);
  std::size_t now = queued();
  // The peer may have read some of the queue meanwhile; a packet takes at least one byte.
  unread_.push_back({std::max<std::size_t>(now > queuedBefore ? now - queuedBefore : 1, 1), pixelBytes});
  unreadPixels_ += pixelBytes;
}

}  // namespace widgethost
