/*
 * Sends one line through each log channel and checks the GLib level and fields that come out. A
 * writer function installed in GLib copies each message into the test's vector through a global
 * pointer.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gtk/GLibLog.h"

namespace {

struct Written {
  GLogLevelFlags level;
  std::map<std::string, std::string> fields;
};
// Null except while the test sends: the writer stays installed afterwards and must not reach a
// vector that is gone.
std::vector<Written>* gWritten = nullptr;

GLogWriterOutput keep(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (!gWritten) return G_LOG_WRITER_UNHANDLED;
  Written w{level, {}};
  // A negative length marks a NUL-terminated value; otherwise the value is exactly that many
  // bytes.
  for (gsize i = 0; i < count; ++i)
    w.fields[fields[i].key] = fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                                   : std::string(static_cast<const char*>(fields[i].value),
                                                                 static_cast<std::size_t>(fields[i].length));
  gWritten->push_back(std::move(w));
  return G_LOG_WRITER_HANDLED;
}

TEST(GLibLog, EachChannelGoesToItsLevelWithItsFields) {
  std::vector<Written> written;
  gWritten = &written;
  // GLib allows this call only once per process.
  g_log_set_writer_func(&keep, nullptr, nullptr);
  using foundation::LogChannel;
  const std::pair<LogChannel, GLogLevelFlags> cases[] = {
      {LogChannel::console, G_LOG_LEVEL_DEBUG},
      {LogChannel::system, G_LOG_LEVEL_INFO},
      {LogChannel::diagnostic, G_LOG_LEVEL_MESSAGE},
  };
  // The percent sign shows whether the text is wrongly taken as a printf format.
  for (auto [channel, level] : cases) velora_gtk::sendToGLibLog("velora-test", {channel, "a line, 100%"});
  gWritten = nullptr;
  ASSERT_EQ(written.size(), 3u);
  const char* names[] = {"console", "system", "diagnostic"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(written[i].level & G_LOG_LEVEL_MASK, cases[i].second);
    EXPECT_EQ(written[i].fields["MESSAGE"], "a line, 100%");
    EXPECT_EQ(written[i].fields["GLIB_DOMAIN"], "velora-test");
    EXPECT_EQ(written[i].fields["VELORA_CHANNEL"], names[i]);
  }
}

}  // namespace
