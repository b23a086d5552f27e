// photo-library: the command line of the photo library. Every command takes --library DIR
// (default: the library the extensions use) and --json for machine-readable output.
#include <fmt/format.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "DisplayName.h"
#include "Progress.h"
#include "SampleLibrary.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "imaging/Start.h"
#include "photos/Decode.h"
#include "photos/FolderWatcher.h"
#include "photos/Importer.h"
#include "photos/Library.h"
#include "photos/PHPhotoLibrary.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Filled in by CLI11 during parsing and handed read-only to the run functions. An empty library
// string means that no folder was given, which libraryFolder turns into the default path.
struct Settings {
  std::string library;
  bool json = false;
};

int fail(const std::string& message) {
  foundation::Log::diagnosticf("photo-library: %s", message.c_str());
  return 1;
}

void printJson(const json& value) { std::cout << foundation::jsonText(value, 2) << "\n"; }

fs::path libraryFolder(const Settings& settings) {
  return settings.library.empty() ? photos::PHPhotoLibrary::defaultLibraryPath() : fs::path(settings.library);
}

// The smart albums a user names: their subtype, the name shown, other names taken.
struct Album {
  int subtype;
  std::string_view name;
  std::array<std::string_view, 2> aliases;
};
constexpr Album kAlbums[] = {{210, "selfies", {"self-portraits", ""}},
                             {212, "portrait", {"depth", "depth-effect"}},
                             {215, "long-exposure", {"long-exposures", ""}}};

// The authorization statuses: their value, the name taken on the command line, the one shown.
struct Status {
  int value;
  std::string_view keyword;
  std::string_view shown;
};
constexpr Status kStatuses[] = {{0, "notDetermined", "not determined"},
                                {1, "restricted", "restricted"},
                                {2, "denied", "denied"},
                                {3, "authorized", "authorized"},
                                {4, "limited", "limited"}};

std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string albumName(int subtype) {
  for (const Album& album : kAlbums)
    if (album.subtype == subtype) return std::string(album.name);
  return std::to_string(subtype);
}

std::optional<int> parseAlbum(const std::string& text) {
  for (const Album& album : kAlbums) {
    if (text == album.name || wholeNumber(text) == album.subtype) return album.subtype;
    for (std::string_view alias : album.aliases)
      if (!alias.empty() && text == alias) return album.subtype;
  }
  return std::nullopt;
}

std::optional<int> parseStatus(const std::string& text) {
  for (const Status& status : kStatuses)
    if (text == status.keyword) return status.value;
  return wholeNumber(text);
}

std::string statusName(int value) {
  for (const Status& status : kStatuses)
    if (status.value == value) return std::string(status.shown);
  return "unknown value";
}

// Exits non-zero when files failed (could not be read, or the library not written): an
// import that lost photos is no success, even when the rest went in.
int reportImport(const Settings& settings, const photos::ImportSummary& summary) {
  // The files the run looked at; removed entries are left out. With 10 imported, 5 known, 2
  // skipped and 1 failed, the closing message reads "1 of 18 files could not be imported".
  std::size_t total = summary.imported + summary.alreadyKnown + summary.skipped + summary.failed;
  if (settings.json) {
    json skipped = json::array();
    // The list can hold both skipped and failed files, so each entry carries a flag that tells
    // them apart.
    for (const auto& event : summary.skippedFiles)
      skipped.push_back({{"file", event.file.string()},
                         {"reason", event.reason},
                         {"failed", event.outcome == photos::ImportOutcome::failed}});
    printJson({{"imported", summary.imported},
               {"alreadyKnown", summary.alreadyKnown},
               {"skipped", summary.skipped},
               {"failed", summary.failed},
               {"removed", summary.removed},
               {"skippedFiles", skipped}});
  } else {
    std::cout << fmt::format("imported {}, already known {}, skipped {}, failed {}, removed {}\n", summary.imported,
                             summary.alreadyKnown, summary.skipped, summary.failed, summary.removed);
    for (const auto& event : summary.skippedFiles)
      std::cout << fmt::format("  {} {}: {}\n", event.outcome == photos::ImportOutcome::failed ? "failed" : "skipped",
                               tool::displayName(event.file.string()), tool::displayName(event.reason));
  }
  // Files that were merely skipped leave the exit code at 0. The full report is already on stdout
  // by now; fail only adds a line on stderr, so the JSON stays whole.
  if (summary.failed == 0) return 0;
  return fail(fmt::format("{} of {} files could not be imported", summary.failed, total));
}

// The returned callback holds a reference to the bar, so the bar must outlive every call. Both
// callers keep it as a local variable that is declared before the import starts.
photos::ImportProgress progressTo(tool::ProgressBar& bar) {
  return [&bar](const photos::ImportEvent& event, std::size_t done, std::size_t total) {
    bar.update(done, total, tool::displayName(event.file.filename().string()));
  };
}

int runImport(const Settings& settings, const std::string& folder, std::int64_t maxPixels) {
  auto library = photos::Library::open(libraryFolder(settings), photos::Library::OpenMode::create);
  if (!library) return fail(library.error().message);
  photos::ImportOptions options;
  // Zero, the value when --max-pixels is not given, and negative numbers leave the limit that
  // ImportOptions sets itself.
  if (maxPixels > 0) options.maxPixels = maxPixels;
  tool::ProgressBar bar;
  auto summary = photos::importFolder(**library, folder, options, progressTo(bar));
  // Comes before the result is looked at, so the bar is finished whether an error message or the
  // summary follows.
  bar.finish();
  if (!summary) return fail(summary.error().message);
  return reportImport(settings, *summary);
}

int runSample(const Settings& settings, const std::string& folder) {
  tool::ProgressBar bar;
  auto say = [&](const std::string& line) {
    if (!settings.json) foundation::Log::diagnostic(line);
  };
  auto summary = tool::buildSampleLibrary(folder, {}, say, progressTo(bar));
  bar.finish();
  if (!summary) return fail(summary.error().message);
  return reportImport(settings, *summary);
}

// Returns null and fills error when the library can't be opened; on success error is left alone.
// Callers therefore test the pointer, not the text. The mode is existing, where runImport and
// runWatch use create.
std::shared_ptr<photos::Library> openExisting(const Settings& settings, std::string& error) {
  auto library = photos::Library::open(libraryFolder(settings), photos::Library::OpenMode::existing);
  if (!library) {
    error = library.error().message;
    return nullptr;
  }
  return *library;
}

int runList(const Settings& settings, std::size_t limit) {
  std::string error;
  auto library = openExisting(settings, error);
  if (!library) return fail(error);
  photos::AssetQuery query;
  query.limit = limit;
  auto assets = library->assets(query);
  if (!assets) return fail(assets.error().message);
  json list = json::array();
  for (const auto& asset : *assets) {
    std::string albums;
    json albumList = json::array();
    auto memberOf = library->albumsOf(asset.localIdentifier);
    if (!memberOf) return fail(memberOf.error().message);
    for (int subtype : *memberOf) {
      albums += (albums.empty() ? "" : ",") + albumName(subtype);
      albumList.push_back(subtype);
    }
    std::string date = asset.creationDate ? asset.creationDate->localDescription() : "";
    if (settings.json) {
      list.push_back({{"localIdentifier", asset.localIdentifier},
                      {"mediaType", asset.mediaType},
                      {"pixelWidth", asset.pixelWidth},
                      {"pixelHeight", asset.pixelHeight},
                      {"creationDate", asset.creationDate ? asset.creationDate->iso8601() : ""},
                      {"duration", asset.duration},
                      {"albums", albumList},
                      {"fileSize", asset.fileSize},
                      {"path", asset.originalPath}});
      continue;
    }
    std::string kind = asset.mediaType == 2 ? fmt::format("video {:.1f}s", asset.duration) : "image";
    std::cout << fmt::format("{}  {:<10} {:>5}x{:<5} {}  {:<20} {}\n", asset.localIdentifier, kind, asset.pixelWidth,
                             asset.pixelHeight, date, albums.empty() ? "-" : albums,
                             tool::displayName(fs::path(asset.originalPath).filename().string()));
  }
  if (settings.json)
    printJson(list);
  else
    std::cout << fmt::format("{} assets in {}\n", assets->size(), library->folder().string());
  return 0;
}

int runStats(const Settings& settings) {
  std::string error;
  auto library = openExisting(settings, error);
  if (!library) return fail(error);
  auto counted = library->stats();
  if (!counted) return fail(counted.error().message);
  const photos::LibraryStats& stats = *counted;
  if (settings.json) {
    printJson({{"library", library->folder().string()},
               {"images", stats.images},
               {"videos", stats.videos},
               {"albums", {{"210", stats.selfPortraits}, {"212", stats.depthEffect}, {"215", stats.longExposures}}},
               {"limitedSelection", stats.limitedSelection},
               {"bytes", stats.bytes},
               {"authorizationStatus", stats.authorizationStatus}});
    return 0;
  }
  std::cout << fmt::format("library        {}\n", library->folder().string());
  std::cout << fmt::format("images         {}\nvideos         {}\n", stats.images, stats.videos);
  std::cout << fmt::format("selfies (210)  {}\nportrait (212) {}\nlong exp. (215) {}\n", stats.selfPortraits,
                           stats.depthEffect, stats.longExposures);
  std::cout << fmt::format("limited access {} assets\n", stats.limitedSelection);
  // Decimal megabytes: 2500000 bytes print as "2.5 MB". The JSON output gives the exact byte
  // count.
  std::cout << fmt::format("originals      {:.1f} MB\n", static_cast<double>(stats.bytes) / 1e6);
  std::cout << fmt::format("authorization  {} ({})\n", stats.authorizationStatus,
                           statusName(stats.authorizationStatus));
  return 0;
}

int runAuthorize(const Settings& settings, const std::string& text) {
  auto status = parseStatus(text);
  if (!status)
    return fail("unknown status \"" + text + "\": use 0..4 or notDetermined, restricted, denied, authorized, limited");
  std::string error;
  auto library = openExisting(settings, error);
  if (!library) return fail(error);
  if (auto stored = library->setAuthorizationStatus(*status); !stored) return fail(stored.error().message);
  if (*status < 0 || *status > 4)
    foundation::Log::diagnosticf("photo-library: warning: %d is no authorization status; the widgets stop on it",
                                 *status);
  if (settings.json)
    printJson({{"authorizationStatus", *status}});
  else
    std::cout << fmt::format("authorization {} ({})\n", *status, statusName(*status));
  return 0;
}

// The action is compared with "add" alone, and anything else counts as removal. This relies on the
// IsMember check in main, which lets only "add" and "remove" through.
int runAlbum(const Settings& settings, const std::string& action, const std::string& albumText, const std::string& id) {
  auto subtype = parseAlbum(albumText);
  if (!subtype)
    return fail("unknown album \"" + albumText + "\": use 210 (selfies), 212 (portrait) or 215 (long-exposure)");
  std::string error;
  auto library = openExisting(settings, error);
  if (!library) return fail(error);
  if (auto changed = library->setAlbumMember(*subtype, id, action == "add"); !changed)
    return fail(changed.error().message);
  if (settings.json)
    printJson({{"album", *subtype}, {"localIdentifier", id}, {"member", action == "add"}});
  else
    std::cout << fmt::format("{} {} album {}\n", action == "add" ? "added to" : "removed from", id,
                             albumName(*subtype));
  return 0;
}

// Depends on the same check of the action in main as runAlbum does.
int runLimit(const Settings& settings, const std::string& action, const std::string& id) {
  std::string error;
  auto library = openExisting(settings, error);
  if (!library) return fail(error);
  if (auto changed = library->setLimitedSelection(id, action == "add"); !changed) return fail(changed.error().message);
  if (settings.json)
    printJson({{"localIdentifier", id}, {"limited", action == "add"}});
  else
    std::cout << fmt::format("{} {} the limited-access selection\n", id, action == "add" ? "added to" : "removed from");
  return 0;
}

int runCheck(const Settings& settings) {
  // Opened with evenDamaged, so that damage can be reported as a list of problems instead of
  // ending the command at the open.
  auto opened = photos::Library::open(libraryFolder(settings), photos::Library::OpenMode::evenDamaged);
  if (!opened) return fail(opened.error().message);
  auto& library = *opened;
  // The library hands each derivative to this callback, which tries to decode it. Only success or
  // failure counts and the picture is thrown away, so a 64 by 64 target is enough.
  auto report =
      library->check([](const std::string& derivative) { return photos::decodeFitted(derivative, 64, 64).ok(); });
  if (settings.json) {
    printJson({{"library", library->folder().string()},
               {"assetsChecked", report.assetsChecked},
               {"problems", report.problems},
               {"ok", report.problems.empty()}});
  } else {
    for (const auto& problem : report.problems) std::cout << tool::displayName(problem) << "\n";
    std::cout << fmt::format(
        "{} assets checked in {}: {}\n", report.assetsChecked, tool::displayName(library->folder().string()),
        report.problems.empty() ? "no problems" : fmt::format("{} problems", report.problems.size()));
  }
  // Problems give exit code 1 without a call to fail, since they have already been printed on
  // stdout.
  return report.problems.empty() ? 0 : 1;
}

// Watches until SIGINT or SIGTERM. The signals are blocked before the watcher's threads
// start (they inherit the mask) and taken here with sigwait.
int runWatch(const Settings& settings, const std::string& folder) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  auto library = photos::Library::open(libraryFolder(settings), photos::Library::OpenMode::create);
  if (!library) return fail(library.error().message);
  auto report = [&settings](const foundation::Result<photos::ImportSummary>& summary) {
    if (!summary) {
      foundation::Log::diagnosticf("photo-library: %s", summary.error().message.c_str());
      return;
    }
    if (summary->imported + summary->removed + summary->failed == 0) return;
    if (settings.json) {
      std::cout << json({{"imported", summary->imported},
                         {"removed", summary->removed},
                         {"skipped", summary->skipped},
                         {"failed", summary->failed}})
                       .dump()
                << std::endl;
    } else {
      std::cout << fmt::format("imported {}, removed {}, skipped {}, failed {}", summary->imported, summary->removed,
                               summary->skipped, summary->failed)
                << std::endl;
    }
  };
  auto watcher = photos::FolderWatcher::start(*library, folder, {}, report);
  if (!watcher) return fail(watcher.error().message);
  if (!settings.json)
    foundation::Log::diagnostic(fmt::format("watching {} ({} folders) for {}; Ctrl-C stops", tool::displayName(folder),
                                            (*watcher)->watchedFolders(),
                                            tool::displayName((*library)->folder().string())));
  int received = 0;
  sigwait(&stop, &received);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Imports, inspects and authorizes photo libraries (a folder with an index and derivatives)."};
  app.require_subcommand(1);
  app.fallthrough();
  Settings settings;
  app.add_option("--library", settings.library,
                 "library folder (default: $VELORA_PHOTO_LIBRARY, else $XDG_DATA_HOME/velora/Photos Library)");
  app.add_flag("--json", settings.json, "machine-readable output");

  std::string folder;
  std::int64_t maxPixels = 0;
  auto* import =
      app.add_subcommand("import", "index the photos and videos of FOLDER (recursively); creates the library");
  import->add_option("FOLDER", folder, "folder to import")->required();
  import->add_option("--max-pixels", maxPixels, "skip pictures with more pixels than this (default 250000000)");

  std::size_t limit = 0;
  auto* list = app.add_subcommand("list", "list the assets, newest first, with sizes and albums");
  list->add_option("--limit", limit, "at most this many");

  auto* stats = app.add_subcommand("stats", "counts of images, videos and album members, and the authorization");

  std::string status;
  auto* authorize = app.add_subcommand("authorize", "set the authorization status the extensions see");
  authorize->add_option("STATUS", status, "0 notDetermined, 1 restricted, 2 denied, 3 authorized, 4 limited")
      ->required();

  std::string action, album, id;
  auto* albumCommand = app.add_subcommand("album", "add an asset to a smart album or remove it, by hand");
  albumCommand->add_option("ACTION", action, "add or remove")->required()->check(CLI::IsMember({"add", "remove"}));
  albumCommand->add_option("SUBTYPE", album, "210 selfies, 212 portrait, 215 long-exposure")->required();
  albumCommand->add_option("ID", id, "the asset's local identifier")->required();

  auto* limitCommand = app.add_subcommand("limit", "add an asset to the limited-access selection or remove it");
  limitCommand->add_option("ACTION", action, "add or remove")->required()->check(CLI::IsMember({"add", "remove"}));
  limitCommand->add_option("ID", id, "the asset's local identifier")->required();

  auto* check = app.add_subcommand(
      "check", "check the index (SQLite's integrity check) and every derivative; exits 1 on a problem");

  std::string watchFolder;
  auto* watch = app.add_subcommand(
      "watch", "keep the library current with FOLDER until stopped: new photos go in, deleted ones leave");
  watch->add_option("FOLDER", watchFolder, "folder to follow")->required();

  std::string sampleFolder;
  auto* sample = app.add_subcommand("sample", "build the demo library in DIR (photographs, generated photos, videos)");
  sample->add_option("DIR", sampleFolder, "folder of the demo library")->required();

  CLI11_PARSE(app, argc, argv);
  if (auto started = imaging::start(); !started) {
    foundation::Log::diagnostic("photo-library: " + started.error().message);
    return 1;
  }

  if (*import) return runImport(settings, folder, maxPixels);
  if (*list) return runList(settings, limit);
  if (*stats) return runStats(settings);
  if (*check) return runCheck(settings);
  if (*watch) return runWatch(settings, watchFolder);
  if (*authorize) return runAuthorize(settings, status);
  if (*albumCommand) return runAlbum(settings, action, album, id);
  if (*limitCommand) return runLimit(settings, action, id);
  if (*sample) return runSample(settings, sampleFolder);
  return 1;
}
