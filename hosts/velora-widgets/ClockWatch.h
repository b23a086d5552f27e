#pragma once
// Tells when the wall clock jumps: set by hand or by time sync, or after a suspend and wake
// (a timerfd that the kernel cancels when the clock is set), and when the time zone changes
// (a monitor on /etc/localtime). The callback runs in the GLib main loop; nothing polls.
#include <gio/gio.h>

#include <functional>

#include "gtk/Owned.h"

namespace board {

class ClockWatch {
 public:
  explicit ClockWatch(std::function<void()> jumped);
  ~ClockWatch();
  ClockWatch(const ClockWatch&) = delete;
  ClockWatch& operator=(const ClockWatch&) = delete;

 private:
  void arm();
  static gboolean fired(gint fd, GIOCondition condition, gpointer self);

  std::function<void()> jumped_;
  int timer_ = -1;
  guint source_ = 0;
  velora_gtk::Owned<GFileMonitor> zone_;
};

}  // namespace board
