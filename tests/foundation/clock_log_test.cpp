/*
 * Tests the process-wide clock, log and random generator. The clock tests set, step and run the
 * clock, count observer calls and finish on system time, so later tests are not left with a frozen
 * clock. The log tests read records back through a capture, through a sink, or from a forked
 * child's real standard output. The random tests seed the shared generator first, so their draws
 * can be repeated.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Random.h"
#include "foundation/ThreadAnnotations.h"

using namespace foundation;

namespace {

TEST(Clock, SetClockStandsStillAndSteps) {
  std::atomic<int> changes{0};
  auto token = Clock::addObserver([&] { ++changes; });
  Clock::set(Date{1000});
  EXPECT_TRUE(Clock::isManual());
  EXPECT_EQ(Clock::now().secondsSince1970, 1000);
  EXPECT_EQ(Clock::now().secondsSince1970, 1000);
  Clock::step(20.5);
  EXPECT_EQ(Clock::now().secondsSince1970, 1020.5);
  Clock::useSystem();
  EXPECT_FALSE(Clock::isManual());
  // 1.7e9 seconds lies in late 2023, far above the 1020.5 the set clock showed, so passing it
  // means system time is back.
  EXPECT_GT(Clock::now().secondsSince1970, 1.7e9);
  Clock::removeObserver(token);
  // The observer is gone, so the count stays at 3: set, step and useSystem. This step freezes the
  // clock again, which is why useSystem follows once more.
  Clock::step(1);
  EXPECT_EQ(changes.load(), 3);
  Clock::useSystem();
}

// A running clock moves by itself from its start at its speed; what it reads lies between the
// real time that has surely passed and the real time measured around it, times the speed.
TEST(Clock, RunningClockMovesAtItsSpeed) {
  std::atomic<int> changes{0};
  auto token = Clock::addObserver([&] { ++changes; });
  // Taken before the clock starts, while the end is measured after the clock is read, so `real`
  // cannot be shorter than the time the clock ran. The sleep gives the lower bound: 0.05 s at
  // speed 60 is 3 clock seconds.
  auto began = std::chrono::steady_clock::now();
  Clock::run(Date{1000}, 60);
  EXPECT_FALSE(Clock::isManual());
  EXPECT_EQ(Clock::speed(), 60);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double read = Clock::now().secondsSince1970;
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_GE(read, 1000 + 0.05 * 60);
  EXPECT_LE(read, 1000 + real * 60);

  // Real seconds until a date: its distance at the clock's speed; none once it is set.
  auto wait = Clock::realSecondsUntil(Clock::now().addingSeconds(120));
  ASSERT_TRUE(wait);
  // 120 clock seconds at speed 60 are 2 real ones. The clock moves on between the two calls, so
  // the answer may be a little less.
  EXPECT_GT(*wait, 1.5);
  EXPECT_LE(*wait, 2.0);
  EXPECT_EQ(Clock::realSecondsUntil(Date{900}), 0.0);

  // step() freezes it where it was, stepped; run() again and useSystem() end that.
  Clock::step(10);
  EXPECT_TRUE(Clock::isManual());
  EXPECT_EQ(Clock::speed(), 0);
  // A frozen clock never reaches a later date by itself, so there is no wait to give, unlike the 0
  // for a date already past.
  EXPECT_FALSE(Clock::realSecondsUntil(Date{1e12}));
  double frozen = Clock::now().secondsSince1970;
  EXPECT_GE(frozen, read + 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Clock::now().secondsSince1970, frozen);
  Clock::run(Date{5000}, -3);  // a speed that is no speed runs at real pace
  EXPECT_EQ(Clock::speed(), 1);
  EXPECT_GE(Clock::now().secondsSince1970, 5000);
  // Together with the line above this shows the clock started from 5000 and not from system time.
  EXPECT_LT(Clock::now().secondsSince1970, 1e9);
  Clock::useSystem();
  EXPECT_EQ(Clock::speed(), 1);
  EXPECT_GT(Clock::now().secondsSince1970, 1.7e9);
  // Two runs, one step and one useSystem; reading the clock or its speed notifies nobody.
  EXPECT_EQ(changes.load(), 4);
  Clock::removeObserver(token);
}

TEST(Log, SystemFormatsTakeTextsAndNumbers) {
  EXPECT_EQ(formatLog("Bias vsl %f", {0.5}), "Bias vsl 0.500000");
  EXPECT_EQ(formatLog("Lingua : %@", {std::string("it-IT")}), "Lingua : it-IT");
  EXPECT_EQ(formatLog("%i.png", {7LL}), "7.png");
  EXPECT_EQ(formatLog("%d%% of %@", {50LL, 2.5}), "50% of 2.5");
  // A placeholder without an argument prints "(null)" and does not fail.
  EXPECT_EQ(formatLog("Invalid colorLUT %@", {}), "Invalid colorLUT (null)");
}

TEST(Log, ConsoleItemsAreJoinedBySingleBlanks) {
  LogCapture capture;
  logLine("current date", Date{0});
  logLine("for index:", 2);
  logLine("list", std::vector<std::string>{"", "A"});
  // NSLog lands among the system lines, apart from the console lines.
  NSLog("aggiorno conc");
  EXPECT_EQ(capture.consoleLines(),
            (std::vector<std::string>{"current date 1970-01-01 00:00:00 +0000", "for index: 2", "list [\"\", \"A\"]"}));
  EXPECT_EQ(capture.systemLines(), std::vector<std::string>{"aggiorno conc"});
}

// A program's sink receives every channel's records in place of the standard outputs, one at a
// time; a capture still comes first; an empty sink gives the outputs back.
TEST(Log, ASinkReceivesEveryRecordOneAtATime) {
  // Mutex and records sit in one struct so that the annotation can name the mutex guarding them.
  struct Received {
    foundation::Mutex mutex;
    std::vector<LogRecord> records GUARDED_BY(mutex);
  } received;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  Log::setSink([&](const LogRecord& record) {
    // fetch_add returns the earlier count, so anything but 0 means another call is still in the
    // sink. The check comes before the lock, which would otherwise hide an overlap by making the
    // second call wait.
    if (inside.fetch_add(1) != 0) overlapped = true;
    {
      foundation::MutexLock lock(received.mutex);
      received.records.push_back(record);
    }
    inside.fetch_sub(1);
  });
  Log::diagnostic("to people");
  Log::system("to the system log");
  logLine("console", 1);
  {
    LogCapture capture;
    Log::diagnostic("captured");
    EXPECT_EQ(capture.diagnostics(), std::vector<std::string>{"captured"});
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) Log::diagnostic("many");
    });
  for (auto& thread : threads) thread.join();
  // The sink refers to locals of this test, so it must be removed before they go out of scope.
  Log::setSink(nullptr);

  foundation::MutexLock lock(received.mutex);
  // Three single records and 4 times 200 from the threads make 803; the one taken by the capture
  // is not among them.
  ASSERT_EQ(received.records.size(), 3u + 4u * 200u);
  EXPECT_EQ(received.records[0].channel, LogChannel::diagnostic);
  EXPECT_EQ(received.records[0].text, "to people");
  EXPECT_EQ(received.records[1].channel, LogChannel::system);
  EXPECT_EQ(received.records[1].text, "to the system log");
  EXPECT_EQ(received.records[2].channel, LogChannel::console);
  EXPECT_EQ(received.records[2].text, "console 1");
  EXPECT_FALSE(overlapped);
}

// Lines written to the real standard output by many threads at once arrive whole.
TEST(Log, LinesFromManyThreadsNeverInterleave) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // A child process can point its standard output at the pipe without disturbing the test
  // program's own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([t] {
        // Each thread has its own letter and length, from 200 to 459 characters, so a piece of one
        // line inside another shows up in the comparison.
        std::string payload(200 + t * 37, static_cast<char>('a' + t));
        for (int i = 0; i < 300; ++i) logLine("thread", t, payload, i);
      });
    for (auto& thread : threads) thread.join();
    // Leaves without running exit handlers or flushing output buffers copied from the parent,
    // which would print the parent's text twice.
    _exit(0);
  }
  // While the parent held a write end, read would never report the end of the data.
  close(pipeEnds[1]);
  std::string all;
  char buffer[65536];
  // The pipe is emptied before waiting for the child: a child blocked on a full pipe would never
  // exit.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::size_t lines = 0;
  std::set<std::string> seen;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = all.substr(start, end - start);
    int t = -1, i = -1;
    char tail[16];
    // The skipped %*s is not counted, so a clean line yields 2. Text stuck to the last number
    // would fill `tail` and yield 3.
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d %*s %d%15s", &t, &i, tail), 2) << line.substr(0, 80);
    ASSERT_TRUE(t >= 0 && t < 8);
    EXPECT_EQ(line, "thread " + std::to_string(t) + " " + std::string(200 + t * 37, static_cast<char>('a' + t)) + " " +
                        std::to_string(i));
    seen.insert(line);
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 8u * 300u);
  // The set drops repeats, so equal sizes mean no line was written twice.
  EXPECT_EQ(seen.size(), lines);
}

TEST(Random, ShuffleIsAPermutationAndSeedRepeats) {
  std::vector<int> items(70);
  for (int i = 0; i < 70; ++i) items[i] = i;
  Random::shared().seed(42);
  auto first = items;
  Random::shared().shuffle(first);
  Random::shared().seed(42);
  auto second = items;
  Random::shared().shuffle(second);
  EXPECT_EQ(first, second);
  // With 70 items, a shuffle that happens to return the starting order is practically impossible.
  EXPECT_NE(first, items);
  auto sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, items);
}

TEST(Random, DrawsAreUniform) {
  Random::shared().seed(7);
  std::vector<int> counts(4, 0);
  for (int i = 0; i < 40000; ++i) ++counts[Random::shared().below(4)];
  // The expected count is 40000 / 4. Its standard deviation is about 87, so 400 leaves more than
  // four of them as room.
  for (int count : counts) EXPECT_NEAR(count, 10000, 400);
  // Every position of a shuffle is equally likely to hold the first item.
  std::vector<int> firstAt(3, 0);
  for (int i = 0; i < 30000; ++i) {
    std::vector<int> v{0, 1, 2};
    Random::shared().shuffle(v);
    // The index where 0 ended up is the position counted; 30000 shuffles over 3 positions should
    // give about 10000 each.
    ++firstAt[std::find(v.begin(), v.end(), 0) - v.begin()];
  }
  for (int count : firstAt) EXPECT_NEAR(count, 10000, 400);
  // An empty range has nothing to draw from and gives 0.
  EXPECT_EQ(Random::shared().below(0), 0u);
}

}  // namespace
