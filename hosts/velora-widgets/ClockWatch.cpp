/*
 * Two sources, a timer descriptor and a file monitor, lead to the same callback from the main
 * loop. Both hold a bare pointer to the object, so the destructor detaches them.
 */
#include "ClockWatch.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace board {

ClockWatch::ClockWatch(std::function<void()> jumped) : jumped_(std::move(jumped)) {
  timer_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  // If creation fails, timer_ is negative and source_ stays 0; zone changes are still watched.
  if (timer_ >= 0) {
    arm();
    source_ = g_unix_fd_add(timer_, G_IO_IN, fired, this);
  }
  auto zone = velora_gtk::Owned<GFile>::adopt(g_file_new_for_path("/etc/localtime"));
  zone_ = velora_gtk::Owned<GFileMonitor>::adopt(
      g_file_monitor_file(zone.get(), G_FILE_MONITOR_WATCH_HARD_LINKS, nullptr, nullptr));
  if (zone_)
    g_signal_connect(zone_.get(), "changed",
                     G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
                       // A deletion alone is ignored; one replacement can raise both events, so
                       // the callback must bear repeats.
                       if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED)
                         static_cast<ClockWatch*>(self)->jumped_();
                     }),
                     this);
}

ClockWatch::~ClockWatch() {
  // The source goes before its descriptor closes, so the loop never polls a closed one.
  if (source_) g_source_remove(source_);
  if (timer_ >= 0) ::close(timer_);
  if (zone_) g_signal_handlers_disconnect_by_data(zone_.get(), this);
}

// A timer far in the future that the kernel cancels when the realtime clock is set.
void ClockWatch::arm() {
  itimerspec far{};
  far.it_value.tv_sec = INT32_MAX;
  timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

gboolean ClockWatch::fired(gint fd, GIOCondition, gpointer self) {
  auto* watch = static_cast<ClockWatch*>(self);
  std::uint64_t expirations;
  // A normal expiry reads 8 bytes and isn't reported as a jump.
  bool cancelled = ::read(fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
  watch->arm();
  if (cancelled) watch->jumped_();
  return G_SOURCE_CONTINUE;
}

}  // namespace board
