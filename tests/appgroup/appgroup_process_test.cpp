// The store shared with other processes: concurrent appends, and writers killed mid-write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "app_group_name.h"
#include "defaults/TempHome.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

using appgrouptest::kGroup;

// Starts the helper with `arguments`, its standard output discarded; its environment (and
// so its home) is this process's.
pid_t spawnHelper(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{APPGROUP_HELPER};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must stay unchanged until posix_spawn has
  // returned.
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is standard output. Standard error stays open, so the helper's own error messages
  // appear in the test's output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, APPGROUP_HELPER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno. Callers must check for a
  // positive pid before going on, since kill() with -1 would signal every process it may reach.
  return rc == 0 ? pid : -1;
}

// Reaps the child and returns the raw wait status, not the exit code: 0 means a normal exit with
// code 0, and a death by signal has to be read with WIFSIGNALED and WTERMSIG.
int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Waits up to 10 s for `ready`; false when it never became true.
template <class Ready>
bool waitFor(Ready ready) {
  // The steady clock keeps the limit right when the system time is changed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Lets the helper run for a random few milliseconds once `ready`, then kills it.
template <class Ready>
void killMidWrite(pid_t pid, Ready ready, std::mt19937& random) {
  // ASSERT_ macros leave the function with a plain return, so this one has to be void.
  ASSERT_TRUE(waitFor(ready)) << "the writer never started";
  // A pause of 0.5 to 25 ms lets the kill land at a different point of the write loop in each
  // round.
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 25000)(random)));
  kill(pid, SIGKILL);
  int status = waitExit(pid);
  // The helper's loops have no normal end, so any other status means that it stopped by itself,
  // for example after a failed write.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";
}

TEST(AppGroupProcesses, ConcurrentAppendsFromTwoProcessesAllSurvive) {
  TempHome home;
  constexpr int kEach = 1000;
  pid_t first = spawnHelper({"append", "a", std::to_string(kEach)});
  pid_t second = spawnHelper({"append", "b", std::to_string(kEach)});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(waitExit(first), 0);
  EXPECT_EQ(waitExit(second), 0);

  mySingleSharedDataWithExtensions store;
  foundation::LogCapture log;
  std::vector<std::string> list = store.metodoGetLocalIdInAppGroup();
  // 1000 from each process plus the empty identifier that seeds a fresh suite: 2001.
  ASSERT_EQ(list.size(), 2u * kEach + 1);
  EXPECT_EQ(list.front(), "");
  // Each process's identifiers are all there, in the order it appended them.
  int next[2] = {0, 0};
  bool interleaved = false;
  for (std::size_t i = 1; i < list.size(); ++i) {
    int which = list[i][0] == 'b';
    // The first letter picks the counter, so the first "b" entry must be "b0" and the next "b1",
    // however many "a" entries lie between. A lost, repeated or swapped identifier breaks the
    // match.
    EXPECT_EQ(list[i], std::string(1, "ab"[which]) + std::to_string(next[which]++));
    // The "a" process is started first, so an "a" entry after a "b" entry shows that the second
    // got in before the first was done.
    if (which == 0 && next[1] > 0) interleaved = true;
  }
  EXPECT_TRUE(interleaved) << "the two processes did not run at the same time";
}

TEST(AppGroupProcesses, KilledTextWriterLeavesTheWholeText) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 8; ++round) {
    // A new home for each round, so that the file awaited below can only come from this round's
    // writer.
    TempHome home;
    pid_t pid = spawnHelper({"text-loop"});
    ASSERT_GT(pid, 0);
    auto file = home.container(kGroup) / "text.txt";
    killMidWrite(
        pid, [&] { return std::filesystem::exists(file); }, random);
    mySingleSharedDataWithExtensions store;
    foundation::LogCapture log;
    EXPECT_EQ(store.metodoLeggiDatiInDirectory(), "TESTO") << "round " << round;
  }
}

TEST(AppGroupProcesses, KilledLargeWriterLeavesTheOldOrTheNewContent) {
  std::mt19937 random(std::random_device{}());
  // Both contents have the same length, so a mix of two rounds would not show in the size; the
  // whole text is compared.
  const std::string a(256 * 1024, 'a');
  const std::string b(256 * 1024, 'b');
  for (int round = 0; round < 10; ++round) {
    TempHome home;
    auto file = home.root() / "big.txt";
    pid_t pid = spawnHelper({"big-loop", file.string()});
    ASSERT_GT(pid, 0);
    killMidWrite(
        pid, [&] { return std::filesystem::exists(file); }, random);
    std::string content = TempHome::read(file);
    EXPECT_TRUE(content == a || content == b) << "round " << round << ": " << content.size() << " bytes";
  }
}

TEST(AppGroupProcesses, KilledSuiteWriterLeavesAReadableSuite) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 8; ++round) {
    TempHome home;
    pid_t pid = spawnHelper({"suite-loop"});
    ASSERT_GT(pid, 0);
    foundation::LogCapture log;
    std::shared_ptr<foundation::NSUserDefaults> reader;
    killMidWrite(
        pid,
        [&] {
          // Runs on every poll, but opens the suite only once, after the writer has made the
          // preferences directory.
          if (!reader && std::filesystem::exists(home.container(kGroup) / "Library" / "Preferences"))
            reader = foundation::NSUserDefaults::initWithSuiteName(kGroup);
          // The helper appends an identifier before it first sets "payload", so once this is
          // present the list checked below exists too.
          return reader && !reader->valueForKey("payload").isNull();
        },
        random);
    reader.reset();

    auto suite = foundation::NSUserDefaults::initWithSuiteName(kGroup);
    ASSERT_TRUE(suite) << "round " << round;
    auto payload = suite->arrayForKey("payload");
    ASSERT_TRUE(payload) << "round " << round;
    ASSERT_EQ(payload->size(), 500u);
    // One round writes 500 equal strings, so comparing every item with the first one exposes a
    // payload mixed from two rounds.
    const std::string first = *payload->front().asString();
    EXPECT_TRUE(first == std::string(100, 'a') || first == std::string(100, 'b'));
    for (const auto& item : *payload) EXPECT_EQ(*item.asString(), first);

    // The identifiers form an unbroken run: no append was half made or lost.
    auto list = suite->arrayForKey("localIdSaved");
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    EXPECT_EQ(*(*list)[0].asString(), "");
    // Index 0 holds the seed, so the identifiers are shifted by one: "x0" is at index 1.
    for (std::size_t i = 1; i < list->size(); ++i) EXPECT_EQ(*(*list)[i].asString(), "x" + std::to_string(i - 1));
  }
}

}  // namespace
