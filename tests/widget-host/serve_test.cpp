// The serving mode, spoken to as the board speaks to it: a real `widget-host serve` process on
// one end of a socket pair, the test on the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Drawing.h"
#include "WidgetExtension.h"
#include "WidgetSocket.h"
#include "foundation/Clock.h"
#include "test_extensions.h"

namespace {

namespace fs = std::filesystem;
using hostcore::receivePacket;
using hostcore::sendPacket;
using nlohmann::json;

using widgethosttest::kExtensions;
constexpr double kNow = 1797600000;  // 2026-12-18, a fixed clock for both processes

class Served {
 public:
  explicit Served(const fs::path& module) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    socket_ = pair[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string now = "@" + std::to_string(static_cast<long long>(kNow));
    std::vector<std::string> arguments = {WIDGET_HOST, "serve", module.string(), "--socket", "3", "--now", now};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, WIDGET_HOST, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
  }
  ~Served() {
    if (socket_ >= 0) ::close(socket_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int socket() const { return socket_; }
  hostcore::Packet ask(const json& message) {
    EXPECT_TRUE(sendPacket(socket_, message).ok());
    return receive();
  }
  hostcore::Packet receive() {
    auto packet = receivePacket(socket_);
    EXPECT_TRUE(packet.ok() && packet->has_value());
    return packet.ok() && packet->has_value() ? std::move(**packet) : hostcore::Packet{};
  }
  // Waits (up to 20 s) until the process has used no processor time for half a second.
  void waitUntilIdle() const {
    long last = -1;
    for (int quiet = 0, tries = 0; quiet < 5 && tries < 200; ++tries) {
      long used = cpuTicks();
      quiet = used == last ? quiet + 1 : 0;
      last = used;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  long cpuTicks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
      if (index == 14) utime = std::stol(field);
      if (index == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return utime + stime;
  }
  long residentKB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }
  // Closes our end and gives the process's exit status.
  int closeAndWait() {
    ::close(socket_);
    socket_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  int socket_ = -1;
  pid_t pid_ = 0;
};

// The slot is always 7, the number a later redraw has to name to reach the same entries.
json request(const std::string& kind, const std::string& family, const std::string& what, double scale = 2,
             const std::string& appearance = "light") {
  return {{"op", "request"},         {"slot", 7},       {"kind", kind},
          {"family", family},        {"request", what}, {"scale", scale},
          {"appearance", appearance}};
}

// Sends `text` as one packet, as it is.
bool sendText(const Served& served, const std::string& text) {
  return ::send(served.socket(), text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// The entry's pixels (premultiplied RGBA, as they are in the shared memory).
std::vector<std::uint8_t> rgbaOf(const hostcore::Packet& packet, std::size_t index) {
  const json& entry = packet.message["entries"][index];
  auto mapped = hostcore::SharedPixels::map(packet.fds.at(index), entry["width"], entry["height"]);
  EXPECT_TRUE(mapped.ok()) << (mapped.ok() ? "" : mapped.error().message);
  if (!mapped) return {};
  return std::vector<std::uint8_t>(mapped->data(), mapped->data() + mapped->height() * mapped->stride());
}

TEST(Serve, ListsTheBundleWithTheIntentsParameters) {
  Served served(kExtensions / "TestWidgets.so");
  auto answer = served.ask({{"op", "list"}});
  ASSERT_EQ(answer.message["op"], "widgets");
  const json& widgets = answer.message["widgets"];
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0]["kind"], "Slots");
  EXPECT_EQ(widgets[0]["intent"], "SlotsIntent");
  ASSERT_FALSE(widgets[0]["parameters"].empty());
  // What an edit form shows for it: the intent's own title and range.
  EXPECT_EQ(widgets[0]["parameters"][0]["title"], "Slots");
  EXPECT_EQ(widgets[0]["parameters"][0]["minimum"], 1);
  EXPECT_EQ(widgets[0]["parameters"][0]["maximum"], 5);
  EXPECT_EQ(widgets[1]["kind"], "Counter");
  EXPECT_TRUE(widgets[1]["parameters"].empty());
  EXPECT_EQ(served.closeAndWait(), 0);  // the process ends with its peer
}

// The pixels handed over are those the host draws for the same entry, and redraws follow the
// asked appearance and scale.
TEST(Serve, HandsOverTheHostsDrawingOfEachEntry) {
  Served served(kExtensions / "TestWidgets.so");
  auto answer = served.ask(request("Counter", "accessoryRectangular", "timeline"));
  ASSERT_EQ(answer.message["op"], "outcome") << answer.message.dump();
  EXPECT_EQ(answer.message["faults"], json::array());
  EXPECT_EQ(answer.message["policy"]["kind"], "atEnd");
  const json& entries = answer.message["entries"];
  ASSERT_EQ(entries.size(), 5u);
  ASSERT_EQ(answer.fds.size(), 5u);
  EXPECT_EQ(entries[0]["width"], 320);
  EXPECT_EQ(entries[0]["height"], 144);

  foundation::Clock::set(foundation::Date{kNow});
  auto extension = hostcore::loadWidgetExtension(kExtensions / "TestWidgets.so");
  ASSERT_TRUE(extension.ok()) << extension.error().message;
  auto widget = hostcore::findWidget(*extension, "Counter");
  ASSERT_TRUE(widget.ok());
  widgets::Context context{widgets::WidgetFamily::accessoryRectangular, {160, 72}, false};
  auto local = widget->definition().timeline(nullptr, context);
  ASSERT_EQ(local.entries.size(), 5u);
  // Dates from the extension process's clock, which set out from kNow and runs.
  EXPECT_GE(entries[0]["date"].get<double>(), kNow);
  EXPECT_LT(entries[0]["date"].get<double>(), kNow + 30);
  EXPECT_DOUBLE_EQ(entries[4]["date"].get<double>() - entries[0]["date"].get<double>(), 240);
  for (std::size_t index : {0u, 4u}) {
    auto drawn = widgethost::drawEntry(*widget, local.entries[index],
                                       {widgets::WidgetFamily::accessoryRectangular, 2, views::Appearance::light});
    EXPECT_EQ(rgbaOf(answer, index), drawn.image->pixels()->bytes) << "entry " << index;
  }

  auto redrawn = served.ask({{"op", "redraw"}, {"slot", 7}, {"scale", 3}, {"appearance", "dark"}});
  ASSERT_EQ(redrawn.message["entries"].size(), 5u);
  EXPECT_EQ(redrawn.message["entries"][0]["width"], 480);
  EXPECT_EQ(redrawn.message["entries"][0]["date"], entries[0]["date"]);
}

TEST(Serve, ReportsFaultyProvidersAndRefusesBadRequests) {
  Served served(kExtensions / "FaultyWidgets.so");
  struct Case {
    json message;
    std::string op;
    std::string says;  // in a fault or the error message
  } cases[] = {
      {request("Faulty", "systemSmall", "timeline"), "outcome", "completion"},
      {request("Faulty", "systemSmall", "snapshot"), "outcome", "completion"},
      {request("Clock", "systemSmall", "timeline"), "error", "no widget of kind \"Clock\""},
      {request("Faulty", "systemLarge", "timeline"), "error", "does not support"},
      {request("Faulty", "systemSmall", "forever"), "error", "forever"},
      {{{"op", "redraw"}, {"slot", 99}}, "error", "nothing to redraw"},
      {{{"op", "shout"}}, "error", "unknown operation"},
  };
  // One process answers all the cases in turn, so a refused request must not end it. A provider
  // that misbehaves still gives an outcome, with the trouble listed in its faults, whereas a
  // request that cannot be carried out gives an error.
  for (const auto& item : cases) {
    auto answer = served.ask(item.message);
    EXPECT_EQ(answer.message["op"], item.op) << item.message.dump();
    std::string text = item.op == "error" ? answer.message.value("message", "") : answer.message["faults"].dump();
    EXPECT_NE(text.find(item.says), std::string::npos) << item.message.dump() << " -> " << answer.message.dump();
  }
}

// Requests of the wrong shape, as raw text, each get an error reply naming what is wrong, and
// the process goes on serving; a value nested far too deep is refused the same way.
TEST(Serve, RequestsOfTheWrongShapeGetAnErrorAndServingGoesOn) {
  Served served(kExtensions / "TestWidgets.so");
  std::string deep = std::string(60000, '[') + std::string(60000, ']');
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {R"({"op":"request","slot":"x","kind":"Counter","family":"systemSmall"})", "slot"},
      {R"({"op":5})", "op"},
      {R"({"op":"request","slot":1,"kind":5,"family":"systemSmall"})", "kind"},
      {R"({"op":"request","slot":1,"kind":"Counter","family":[1]})", "family"},
      {R"({"op":"request","slot":1,"kind":"Counter","family":"systemSmall","scale":"big"})", "scale"},
      {R"({"op":"request","slot":1,"kind":"Counter","family":"systemSmall","parameters":[1,2]})", "parameters"},
      {R"({"op":"redraw","slot":1,"kind":"Counter","family":"systemSmall","parameters":)" + deep + "}", "deeper"},
      {R"({"op":"request","slot":1,"kind":"Counter","family":"systemSmall","request":)" + deep + "}", "deeper"},
  };
  for (const auto& item : cases) {
    ASSERT_TRUE(sendText(served, item.text));
    auto answer = served.receive();
    ASSERT_EQ(answer.message.value("op", ""), "error") << item.text.substr(0, 80) << " -> " << answer.message.dump();
    EXPECT_NE(answer.message.value("message", "").find(item.says), std::string::npos) << answer.message.dump();
  }
  EXPECT_EQ(served.ask(request("Counter", "accessoryRectangular", "timeline")).message["op"], "outcome");
}

// A peer that asks for large drawings and reads none of the answers: what the process has
// handed over unread (memfds alive in the socket) stays bounded, the answers beyond say why,
// and the process itself stays small.
TEST(Serve, APeerThatDoesNotReadMakesTheProcessHoldBoundedMemory) {
  Served served(kExtensions / "TestWidgets.so");
  for (int slot = 0; slot < 12; ++slot) {
    json asked = request("Slots", "systemLarge", "timeline", 8);
    asked["slot"] = slot;
    ASSERT_TRUE(sendPacket(served.socket(), asked).ok());
  }
  served.waitUntilIdle();
  long residentKB = served.residentKB();
  std::size_t heldBytes = 0, refused = 0;
  for (int answer = 0; answer < 12; ++answer) {
    auto packet = served.receive();
    for (const auto& fd : packet.fds) {
      struct stat info {};
      ASSERT_EQ(::fstat(fd.get(), &info), 0);
      heldBytes += static_cast<std::size_t>(info.st_size);
    }
    if (packet.message.value("op", "") == "error") {
      ++refused;
      EXPECT_NE(packet.message.value("message", "").find("not been read"), std::string::npos) << packet.message.dump();
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_LE(heldBytes, std::size_t{128} << 20) << "pixels handed over unread";
  EXPECT_LT(residentKB, 250 * 1024) << "resident memory of the serving process";
  // Once read, answers go out again.
  EXPECT_EQ(served.ask(request("Slots", "systemLarge", "timeline", 8)).message["op"], "outcome");
}

// Outcomes are kept for redraws only for the most recently asked slots, so a peer with many
// slots cannot make the process keep every one; a slot let go is asked anew when it says how.
TEST(Serve, KeepsTheOutcomesOfTheMostRecentSlotsOnly) {
  Served served(kExtensions / "TestWidgets.so");
  for (int slot = 0; slot < 40; ++slot) {
    json asked = request("Counter", "accessoryInline", "timeline", 1);
    asked["slot"] = slot;
    ASSERT_EQ(served.ask(asked).message["op"], "outcome");
  }
  EXPECT_EQ(served.ask({{"op", "redraw"}, {"slot", 39}}).message["op"], "outcome");
  auto dropped = served.ask({{"op", "redraw"}, {"slot", 0}});
  EXPECT_NE(dropped.message.value("message", "").find("nothing to redraw"), std::string::npos)
      << dropped.message.dump();
  json again = request("Counter", "accessoryInline", "timeline", 1);
  again["op"] = "redraw";
  again["slot"] = 0;
  EXPECT_EQ(served.ask(again).message["op"], "outcome");
}

TEST(ServeProtocol, RefusesPixelsThatAreNotSealedOrTooSmall) {
  std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
  auto shared = hostcore::sharePixels(rgba.data(), 4, 4);
  ASSERT_TRUE(shared.ok());
  EXPECT_TRUE(hostcore::SharedPixels::map(*shared, 4, 4).ok());
  EXPECT_FALSE(hostcore::SharedPixels::map(*shared, 8, 8).ok());
  hostcore::UniqueFd unsealed(::memfd_create("unsealed", MFD_CLOEXEC));
  ASSERT_EQ(::ftruncate(unsealed.get(), 64), 0);
  EXPECT_FALSE(hostcore::SharedPixels::map(unsealed, 4, 4).ok());
}

}  // namespace
