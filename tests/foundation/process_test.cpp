/*
 * Runs real shells and small programs and checks what the parent gets back. With spawnProcess the
 * test drains the child's pipes itself, then passes the pid to waitForExit and the status to
 * describeExit. runProcess gives a success flag instead, or an error when nothing was started.
 */
#include "foundation/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace foundation;

namespace {

// Returns at end of file, which comes only once every write end of the pipe is closed, or at a
// read error, which looks the same to the caller.
std::string readAll(const OwnedFd& fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The child's streams as asked, a descriptor handed over under its number, and nothing else:
// the parent's other descriptors stay out of the child.
TEST(Process, GivesTheChildItsStreamsAndTheHandedOverDescriptorsOnly) {
  int handed[2];
  ASSERT_EQ(pipe2(handed, O_CLOEXEC), 0);
  OwnedFd handedRead(handed[0]), handedWrite(handed[1]);
  ASSERT_EQ(::write(handedWrite.get(), "via 5", 5), 5);
  // Drops the parent's write end, so the shell's cat reaches end of file after the five bytes
  // instead of waiting for more.
  handedWrite = OwnedFd();
  // Not close-on-exec, and above anything the shell opens: must not reach the child anyway.
  int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 40);
  ASSERT_GE(leaked, 0);

  SpawnOptions options;
  options.output = SpawnOptions::Stream::pipe;
  options.errors = SpawnOptions::Stream::pipe;
  options.handOver = {{handedRead.get(), 5}};
  options.searchPath = true;
  options.environment = std::vector<std::string>{"GREETING=hello"};
  const std::string script = "echo \"$GREETING\"; echo oops >&2; cat <&5; [ -e /proc/self/fd/" +
                             std::to_string(leaked) + " ] && echo leaked >&2; exit 3";
  auto child = spawnProcess({"sh", "-c", script}, options);
  ::close(leaked);
  ASSERT_TRUE(child) << child.error().message;
  // Draining one pipe before the other works because the script writes only a few bytes to errors;
  // filling that pipe would block the child, and this read with it.
  EXPECT_EQ(readAll(child->output), "hello\nvia 5");
  EXPECT_EQ(readAll(child->errors), "oops\n");
  auto status = waitForExit(child->pid);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  EXPECT_EQ(describeExit(*status), "exited with status 3");
}

TEST(Process, RunsToTheEndAndSaysWhatWentWrong) {
  struct Case {
    std::vector<std::string> arguments;
    bool searchPath;
    bool started;
    bool succeeded;
  };
  const Case cases[] = {
      {{"true"}, true, true, true},
      {{"false"}, true, true, false},
      {{"sh", "-c", "kill -9 $$"}, true, true, false},
      {{"true"}, false, false, false},  // no slash and no search: not found here
      {{"/no/such/program"}, false, false, false},
      {{}, true, false, false},
  };
  for (const Case& c : cases) {
    SpawnOptions options;
    options.searchPath = c.searchPath;
    options.output = SpawnOptions::Stream::null;
    auto ran = runProcess(c.arguments, options);
    const std::string label = c.arguments.empty() ? "(none)" : c.arguments.back();
    // ok() tells only whether the program started: the killed shell is ok with a value of false,
    // while a missing program is an error.
    ASSERT_EQ(ran.ok(), c.started) << label;
    if (ran)
      EXPECT_EQ(*ran, c.succeeded) << label;
    else
      EXPECT_NE(ran.error().message.find("cannot start"), std::string::npos) << ran.error().message;
  }
  SpawnOptions piped;
  piped.output = SpawnOptions::Stream::pipe;
  EXPECT_FALSE(runProcess({"/bin/true"}, piped));
}

TEST(Process, DescribesASignalledEnd) {
  auto child = spawnProcess({"/bin/sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(child);
  auto status = waitForExit(child->pid);
  ASSERT_TRUE(status);
  // A match at position 0 is a prefix test, so text may follow the signal number.
  EXPECT_EQ(describeExit(*status).rfind("was killed by signal 9", 0), 0u) << describeExit(*status);
}

}  // namespace
