#pragma once
// ReplyBudget: how much pixel memory the serving process may have handed to a peer that has
// not read it yet. Each answer's memfds stay alive in the socket until the peer reads the
// packet, so a peer that asks and never reads would make the process hold memory without end.
// Before drawing an answer its pixels are reserved here; answers the peer has read (the
// socket's send queue, SIOCOUTQ, has shrunk past them) are let go. A reservation that does not
// fit beside what is unread is refused, unless nothing is unread (one answer always fits).
// Thread-safe.
#include <cstddef>
#include <deque>

#include "foundation/ThreadAnnotations.h"

namespace widgethost {

class ReplyBudget {
 public:
  ReplyBudget(int socket, std::size_t bytes) : socket_(socket), bytes_(bytes) {}

  // Reserves `bytes` for an answer being drawn; false when they do not fit.
  bool reserve(std::size_t bytes);
  // Gives a reservation back (the answer was not sent).
  void release(std::size_t reserved);
  // Held by whoever sends an answer with pixels, from reading queued() before the answer
  // until sent() after it, so that answers are accounted in the order they were sent.
  foundation::Mutex sending;
  // Turns a reservation into a sent answer of `pixelBytes`; `queuedBefore` is what queued()
  // gave just before the answer was sent.
  void sent(std::size_t reserved, std::size_t pixelBytes, std::size_t queuedBefore) REQUIRES(sending);
  // The bytes in the socket's send queue now (SIOCOUTQ).
  std::size_t queued() const;

 private:
  // Drops the answers the peer has read.
  void forgetRead() REQUIRES(mutex_);

  struct Unread {
    std::size_t queueBytes;  // what the packet takes in the send queue
    std::size_t pixelBytes;
  };
  int socket_;
  std::size_t bytes_;
  foundation::Mutex mutex_;
  std::deque<Unread> unread_ GUARDED_BY(mutex_);  // oldest first
  std::size_t unreadPixels_ GUARDED_BY(mutex_) = 0;
  std::size_t reserved_ GUARDED_BY(mutex_) = 0;
};

}  // namespace widgethost
