// The extension process's cold start, as the board meets it at every reload now that the process
// ends when idle: from spawning `widget-host serve` to the first entry's pixels in the board's
// hands (the outcome received, its shared memory mapped and read once, as a texture upload reads
// it). The board's request is sent right after the spawn, as the board sends it; it waits in the
// socket until the process reads it.
//
// Each run is a new process; the page cache is warm (the board starts the same files each time).
// The breakdown comes from the process's own moments on the machine's monotonic clock
// (`serve --report-start`) and the outcome's own times:
//   exec and linking   spawn -> main (the kernel's exec, the dynamic loader, static constructors)
//   arguments          main -> the command line read
//   imaging::start     the image library's start
//   bundle             the extension module loaded and entered, its bundle opened
//   request            the provider's wall time for the request (the outcome's "seconds")
//   drawing            drawing the entries (the outcome's "drawSeconds")
//   hand-over          the rest: the request read, threads, the outcome's JSON and shared memory,
//                      the packet received, the first entry mapped and read
// It also reports, for the running process, the shared objects it maps (/proc/PID/maps) and its
// proportional set size (/proc/PID/smaps_rollup).
// The view library loads its drawing library (Cairo, Pango, fontconfig) the first time a tree is
// laid out or drawn: since that version its loading is part of the first request's phases, no
// longer of exec and linking.
//
// Usage: cold_start_bench --library DIR [--runs N] [--kind K] [--family F] [--scale S]
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetSocket.h"

extern char** environ;

namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Run {
  double execAndLinking = 0, arguments = 0, imagingStart = 0, bundle = 0, request = 0, drawing = 0, handOver = 0,
         total = 0;
  int sharedObjects = 0;
  long pssKilobytes = 0;
};

int sharedObjectsOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> objects;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) objects.insert(path);
  }
  return static_cast<int>(objects.size());
}

long pssOf(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return 0;
}

// The moments the process reported on its standard error.
bool readMoments(int fd, double& main, double& arguments, double& imageLibrary, double& extension) {
  std::string text;
  char buffer[4096];
  while (text.find('\n') == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const auto at = text.find("main ");
  if (at == std::string::npos) return false;
  std::istringstream in(text.substr(at));
  std::string word;
  in >> word >> main >> word >> arguments >> word >> imageLibrary >> word >> extension;
  return static_cast<bool>(in);
}

bool runOnce(const std::string& library, const std::string& kind, const std::string& family, double scale, Run& run) {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 3);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments{VELORA_WIDGET_HOST, "serve", VELORA_WIDGET_MODULE, "--socket", "3",
                                     "--library",        library, "--report-start"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const double spawned = monotonicSeconds();
  pid_t pid = 0;
  const int status = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(sockets[1]);
  close(errors[1]);
  if (status != 0) return false;
  const nlohmann::json request{{"op", "request"},       {"slot", 1},
                               {"kind", kind},          {"family", family},
                               {"request", "timeline"}, {"parameters", nlohmann::json::array()},
                               {"scale", scale},        {"appearance", "light"}};
  bool ok = static_cast<bool>(hostcore::sendPacket(sockets[0], request));
  double received = 0, read = 0, requestSeconds = 0, drawSeconds = 0;
  while (ok) {
    auto packet = hostcore::receivePacket(sockets[0]);
    if (!packet || !*packet) {
      ok = false;
      break;
    }
    const auto& message = (*packet)->message;
    if (message.value("op", "") == "error") {
      std::fprintf(stderr, "cold_start_bench: %s\n", message.value("message", "").c_str());
      ok = false;
      break;
    }
    if (message.value("op", "") != "outcome") continue;
    received = monotonicSeconds();
    const auto& entries = message.at("entries");
    if (entries.empty() || (*packet)->fds.empty()) {
      std::fprintf(stderr, "cold_start_bench: the outcome has no entry (%s)\n", message.dump().c_str());
      ok = false;
      break;
    }
    auto pixels =
        hostcore::SharedPixels::map((*packet)->fds[0], entries[0].value("width", 0), entries[0].value("height", 0));
    if (!pixels) {
      ok = false;
      break;
    }
    unsigned sum = 0;
    const std::size_t bytes = static_cast<std::size_t>(pixels->stride()) * pixels->height();
    for (std::size_t i = 0; i < bytes; i += 64) sum += pixels->data()[i];
    read = monotonicSeconds();
    if (sum == 0xffffffffu) std::fputs("", stderr);  // keeps the read
    requestSeconds = message.value("seconds", 0.0);
    drawSeconds = message.value("drawSeconds", 0.0);
    break;
  }
  double main = 0, argumentsRead = 0, imageLibrary = 0, extension = 0;
  ok = ok && readMoments(errors[0], main, argumentsRead, imageLibrary, extension);
  if (ok) {
    run.sharedObjects = sharedObjectsOf(pid);
    run.pssKilobytes = pssOf(pid);
  }
  close(sockets[0]);  // the process ends when its peer goes
  close(errors[0]);
  int exitStatus = 0;
  waitpid(pid, &exitStatus, 0);
  if (!ok) return false;
  run.execAndLinking = main - spawned;
  run.arguments = argumentsRead - main;
  run.imagingStart = imageLibrary - argumentsRead;
  run.bundle = extension - imageLibrary;
  run.request = requestSeconds;
  run.drawing = drawSeconds;
  run.handOver = (read - extension) - requestSeconds - drawSeconds;
  run.total = read - spawned;
  (void)received;
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The extension process's cold start: spawn to the first entry's pixels"};
  std::string library, kind = "Velora_widget", family = "systemSmall";
  int runs = 20;
  double scale = 1;
  app.add_option("--library", library, "the photo library the extension reads")->required();
  app.add_option("--runs", runs, "cold starts to time")->capture_default_str();
  app.add_option("--kind", kind, "the widget asked for")->capture_default_str();
  app.add_option("--family", family, "its family")->capture_default_str();
  app.add_option("--scale", scale, "pixels per point")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  std::vector<Run> done;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!runOnce(library, kind, family, scale, run)) {
      std::fprintf(stderr, "cold_start_bench: run %d failed\n", i + 1);
      return 1;
    }
    done.push_back(run);
  }
  auto column = [&](double Run::*field) {
    std::vector<double> values;
    for (const auto& run : done) values.push_back(run.*field * 1000);
    return median(values);
  };
  std::printf("%s %s at scale %g, %d cold starts, medians in ms:\n", kind.c_str(), family.c_str(), scale, runs);
  std::printf("  exec and linking %7.2f\n", column(&Run::execAndLinking));
  std::printf("  arguments        %7.2f\n", column(&Run::arguments));
  std::printf("  imaging::start   %7.2f\n", column(&Run::imagingStart));
  std::printf("  bundle           %7.2f\n", column(&Run::bundle));
  std::printf("  request          %7.2f\n", column(&Run::request));
  std::printf("  drawing          %7.2f\n", column(&Run::drawing));
  std::printf("  hand-over        %7.2f\n", column(&Run::handOver));
  std::vector<double> totals;
  for (const auto& run : done) totals.push_back(run.total * 1000);
  std::printf("  spawn -> first entry's pixels: median %.2f ms, fastest %.2f ms, slowest %.2f ms\n", median(totals),
              *std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()));
  std::printf("  the process: %d shared objects mapped, %ld kB PSS (last run)\n", done.back().sharedObjects,
              done.back().pssKilobytes);
  return 0;
}
