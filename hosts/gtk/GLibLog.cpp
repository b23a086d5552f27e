/*
 * Turns a log record into a GLib structured entry, its channel setting both the level and an extra
 * field, and configures the default writer that decides where entries go and whether the debug
 * ones appear.
 */
#include "gtk/GLibLog.h"

#include <glib.h>

namespace velora_gtk {

void sendToGLibLog(const char* domain, const foundation::LogRecord& record) {
  GLogLevelFlags level = G_LOG_LEVEL_MESSAGE;
  const char* channel = "diagnostic";
  switch (record.channel) {
    case foundation::LogChannel::console:
      level = G_LOG_LEVEL_DEBUG;
      channel = "console";
      break;
    case foundation::LogChannel::system:
      level = G_LOG_LEVEL_INFO;
      channel = "system";
      break;
    case foundation::LogChannel::diagnostic:
      break;
  }
  // A length of -1 means the value is NUL-terminated; the message passes its own size.
  const GLogField fields[] = {
      {"GLIB_DOMAIN", domain, -1},
      {"MESSAGE", record.text.c_str(), static_cast<gssize>(record.text.size())},
      {"VELORA_CHANNEL", channel, -1},
  };
  g_log_structured_array(level, fields, G_N_ELEMENTS(fields));
}

void setVerboseLog(bool on) {
  g_log_writer_default_set_use_stderr(TRUE);
  g_log_set_debug_enabled(on);
}

}  // namespace velora_gtk
