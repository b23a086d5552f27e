// A second process for the app-group tests: appends identifiers, or writes the store's files
// and suite in a loop until it is killed. Uses the environment's home, like any process.
//
//   appgroup_helper append <prefix> <count>   appends <prefix>0 .. <prefix><count-1>
//   appgroup_helper text-loop                 writes "text.txt" forever
//   appgroup_helper big-loop <file>           writes 256 KiB of 'a', then of 'b', ... forever
//   appgroup_helper suite-loop                appends x0, x1, ... and rewrites "payload" forever
#include <cstdio>
#include <string>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"

namespace {

// Alternating contents that differ in every byte, so a partial write would show.
std::string bigText(long round) { return std::string(256 * 1024, round % 2 ? 'b' : 'a'); }

foundation::Value payload(long round) {
  return foundation::Value(std::vector<std::string>(500, std::string(100, round % 2 ? 'b' : 'a')));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  auto& store = mySingleSharedDataWithExtensions::shared();
  if (mode == "append" && argc == 4) {
    long count = std::stol(argv[3]);
    for (long i = 0; i < count; ++i)
      store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata(argv[2] + std::to_string(i));
    return 0;
  }
  if (mode == "text-loop") {
    for (;;) store->metodoScriviDatiInDirectory();
  }
  if (mode == "big-loop" && argc == 3) {
    auto target = foundation::URL::fileURLWithPath(argv[2], false);
    for (long round = 0;; ++round) {
      if (auto written = foundation::writeStringAtomically(bigText(round), target); !written) {
        std::fprintf(stderr, "appgroup_helper: %s\n", written.error().message.c_str());
        return 1;
      }
    }
  }
  if (mode == "suite-loop") {
    store->metodoInitAppGroup();
    auto defaults = store->appGroupDefaults();
    for (long round = 0;; ++round) {
      store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("x" + std::to_string(round));
      if (auto set = defaults->setObject(payload(round), "payload"); !set) {
        std::fprintf(stderr, "appgroup_helper: %s\n", set.error().message.c_str());
        return 1;
      }
    }
  }
  std::fprintf(stderr, "usage: appgroup_helper append <prefix> <count> | text-loop | big-loop <file> | suite-loop\n");
  return 2;
}
