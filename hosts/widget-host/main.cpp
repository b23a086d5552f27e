// widget-host: starts a widget extension module the way the platform's widget host does,
// asks its providers for entries, draws them and shows what a tap would open. The
// extension's log goes to standard output, the host's messages to standard error, results to
// files (and, for tap and call, the last line of standard output).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Arguments.h"
#include "Drawing.h"
#include "Gallery.h"
#include "HostRequest.h"
#include "RunLog.h"
#include "RunMode.h"
#include "Serve.h"
#include "WidgetExtension.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"
#include "imaging/Start.h"
#include "widgets/SystemVersion.h"

namespace {

using foundation::Log;
using namespace widgethost;

// One instance is bound to every subcommand. That works because a run parses exactly one of them,
// so no two write the same field.
struct Common {
  std::string module;
  int systemVersion = widgets::kDefaultSystemVersion;
  std::string now;
  std::string library;
};

// What render and tap ask for. Kind and family have no default because their options are required;
// family, request and appearance stay text until request() parses them.
struct Shown {
  std::string kind;
  std::string family;
  std::string request = "timeline";
  double scale = 3;
  std::string appearance = "light";
  std::vector<std::string> parameters;
  double timeout = 30;
};

// Returns its status so that a command can write `return fail(...)`. 2 means the host could not do
// the job; renderCommand and runCommand use 1 for work that was done but had faults.
int fail(const std::string& message) {
  Log::diagnostic("widget-host: " + message);
  return 2;
}

// Applies the settings every command shares and starts the extension.
foundation::Result<hostcore::WidgetExtension> start(const Common& common) {
  // The version and the clock are set before the module is loaded, so code that runs while it
  // loads already sees them.
  VELORA_TRY(widgets::setSystemVersion(common.systemVersion));
  // Without --now the clock is left as it was found. serveCommand relies on this when it has set
  // the clock itself for --speed.
  if (!common.now.empty()) {
    VELORA_TRY(auto date, parseNow(common.now));
    foundation::Clock::set(date);
  }
  Log::setEchoSystemLog(true);
  return hostcore::loadWidgetExtension(common.module, common.library);
}

// The options hold references to the fields of `common` and write them only during parsing, so
// `common` must still be alive then. capture_default_str takes the value a field has at this
// moment for the help text.
void addCommon(CLI::App* command, Common& common, bool withModule = true) {
  if (withModule) command->add_option("MODULE", common.module, "the extension module (.so)")->required();
  command
      ->add_option("--system-version", common.systemVersion,
                   "the host's operating-system version (15, 16, 17 or later)")
      ->capture_default_str();
  command->add_option("--now", common.now, "the process clock's time (2026-12-18T11:30, 11:30, @seconds)");
  command->add_option("--library", common.library, "the photo library folder the extension reads");
}

void addShown(CLI::App* command, Shown& shown) {
  command->add_option("--kind", shown.kind, "the widget's kind")->required();
  command->add_option("--family", shown.family, "the family to draw (systemSmall, systemMedium, ...)")->required();
  command->add_option("--request", shown.request, "placeholder, snapshot or timeline")->capture_default_str();
  // The range is checked while the arguments are parsed, so a scale of 0.4 or 9 is refused before
  // any module is loaded.
  command->add_option("--scale", shown.scale, "pixels per point")->capture_default_str()->check(CLI::Range(0.5, 8.0));
  command->add_option("--appearance", shown.appearance, "light or dark")->capture_default_str();
  command->add_option("--param", shown.parameters, "an intent parameter, name=value (e.g. parameter=4)");
  command->add_option("--timeout", shown.timeout, "seconds a request may take")->capture_default_str();
}

// A request that returns but takes longer than this is reported with its time.
constexpr double kSlowRequestSeconds = 5;

// Runs the chosen request of the chosen widget; the outcome and its drawing settings.
struct Requested {
  widgets::WidgetConfiguration widget;
  widgets::RequestOutcome outcome;
  DrawSettings settings;
};

// Everything that can be refused from the arguments alone is checked first, so the provider is
// called only for a known kind, a supported family and readable parameters.
foundation::Result<Requested> request(const hostcore::WidgetExtension& extension, const Shown& shown) {
  VELORA_TRY(auto widget, hostcore::findWidget(extension, shown.kind));
  VELORA_TRY(auto family, parseFamily(shown.family));
  if (!widget.supports(family))
    return foundation::Error{"the widget " + widget.kind() + " does not support the family " + shown.family +
                             " on system version " + std::to_string(widgets::systemVersion())};
  VELORA_TRY(auto kind, parseRequest(shown.request));
  VELORA_TRY(auto appearance, parseAppearance(shown.appearance));
  // The intent may be null for a widget that has none. Parameters are written into this object in
  // place, so they must be applied before it is handed to the provider.
  auto intent = widget.definition().makeIntent();
  VELORA_TRY(applyParameters(shown.parameters, intent.get()));
  // The provider runs on another thread, and a request that runs out of time can leave that thread
  // inside the extension. Callers therefore leave through endNow when request() fails.
  VELORA_TRY(auto outcome, requestOnHostThread(widget, kind, intent, family, shown.timeout));
  // Faults do not make the request fail. They are logged here and stay in the outcome, where
  // renderCommand turns them into its status.
  for (const auto& fault : outcome.faults) Log::diagnostic("widget-host: fault: " + widget.kind() + ": " + fault);
  // With the default timeout of 30 s, a request that took 7 s is reported and still succeeds; one
  // of exactly 5 s is not reported.
  if (outcome.seconds > kSlowRequestSeconds)
    Log::diagnostic("widget-host: slow: the " + shown.request + " request of " + widget.kind() + " took " +
                    foundation::describe(outcome.seconds) + " s");
  return Requested{widget, std::move(outcome), DrawSettings{family, shown.scale, appearance}};
}

// A hung provider leaves its thread behind; end without running destructors under it.
[[noreturn]] void endNow(int status) {
  // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output,
  // such as text going to a pipe, could be lost without this.
  std::fflush(nullptr);
  std::_Exit(status);
}

int listCommand(const Common& common) {
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  // Made an array explicitly, so that a bundle without widgets prints [] and not null. The
  // families below are treated the same way.
  nlohmann::json widgets = nlohmann::json::array();
  for (const auto& widget : extension->widgets()) {
    nlohmann::json families = nlohmann::json::array();
    for (auto family : widget.families()) families.push_back(std::string(widgets::familyName(family)));
    // A widget without an intent class gets a JSON null. Wrapping the name in json below gives
    // both branches of the conditional a common type.
    auto intentClass = widget.definition().intentClassName();
    widgets.push_back({{"kind", widget.kind()},
                       {"displayName", widget.displayName()},
                       {"description", widget.descriptionText()},
                       {"families", families},
                       {"intent", intentClass ? nlohmann::json(*intentClass) : nullptr},
                       {"contentMarginsDisabled", widget.marginsDisabled()}});
  }
  std::cout << foundation::jsonText(nlohmann::json{{"systemVersion", widgets::systemVersion()}, {"widgets", widgets}},
                                    2)
            << std::endl;
  return 0;
}

// Status 0 is a clean outcome, 1 an outcome with faults whose pictures and report were still
// written, and 2 a failure of the host. The folder is prepared first, so an unusable path is
// reported before the extension is loaded.
int renderCommand(const Common& common, const Shown& shown, const std::string& out) {
  if (auto ready = prepareOutputFolder(out); !ready) return fail(ready.error().message);
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  auto requested = request(*extension, shown);
  // fail() runs first, logging the message and giving 2; endNow then ends the process without
  // unwinding this frame, where `extension` would be destroyed under a thread that may still use
  // it.
  if (!requested) endNow(fail(requested.error().message));
  std::string stem = fileStem(requested->widget.kind(), requested->settings.family, requested->outcome.request);
  auto drawn = drawOutcome(requested->widget, requested->outcome, requested->settings, out, stem);
  if (!drawn) return fail(drawn.error().message);
  auto report = outcomeJson(requested->widget, requested->outcome, requested->settings, *drawn);
  report["systemVersion"] = widgets::systemVersion();
  // Read after the request and the drawing, so on a running clock this is later than the moment
  // the provider was called.
  report["now"] = foundation::Clock::now().iso8601();
  // Written after the pictures, so a failed drawing does not produce a new report.
  auto written = foundation::writeFileAtomically(std::filesystem::path(out) / "report.json",
                                                 foundation::jsonText(report, 2) + "\n");
  if (!written) return fail(written.error().message);
  Log::diagnostic("widget-host: drew " + std::to_string(drawn->size()) + " entries into " + out);
  return requested->outcome.ok() ? 0 : 1;
}

// The point is parsed before the extension is loaded, so a malformed --at costs nothing. It is in
// points, so it does not change with --scale.
int tapCommand(const Common& common, const Shown& shown, const std::string& at, std::size_t entryIndex) {
  auto point = parsePoint(at);
  if (!point) return fail(point.error().message);
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  auto requested = request(*extension, shown);
  if (!requested) endNow(fail(requested.error().message));
  // Indexes start at 0: with 3 entries, 2 is the last and 3 is refused. An outcome without entries
  // is refused even for the default 0, which keeps the indexing below in range.
  if (entryIndex >= requested->outcome.entries.size())
    return fail("the " + shown.request + " has " + std::to_string(requested->outcome.entries.size()) +
                " entries; there is no entry " + std::to_string(entryIndex));
  // The entry is really drawn although no picture is saved, because the links and the widget's URL
  // come out of the drawing.
  auto rendered = drawEntry(requested->widget, requested->outcome.entries[entryIndex], requested->settings);
  auto url = views::urlAt(rendered, *point);
  // A tap that opens nothing is a valid answer, so "none" is printed and the status is still 0.
  std::cout << (url ? *url : std::string("none")) << std::endl;
  return 0;
}

// The extension is loaded before the call, since the class is looked up among those published to
// the runtime. The call is made directly here, with no timeout.
int callCommand(const Common& common, const std::string& className, const std::string& selector,
                const std::vector<std::string>& arguments) {
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  foundation::Arguments values;
  for (const auto& argument : arguments) values.push_back(foundation::Value::fromArgument(argument));
  foundation::Value result = foundation::Runtime::shared().send(className, selector, values);
  // Printed before the error check, so a caller reading standard output gets the JSON even when
  // the result is an error and the status is 2.
  std::cout << foundation::jsonText(result.toJson()) << std::endl;
  if (result.isError()) return fail(result.errorMessage());
  return 0;
}

// `options` is a copy because the kind and family filters are filled in here, once the extension
// is loaded. An empty kind or family sets no filter, and an empty `out` means no run.json.
int runCommand(const Common& common, RunOptions options, const std::string& kind, const std::string& family,
               const std::string& out) {
  if (!out.empty())
    if (auto ready = prepareOutputFolder(out); !ready) return fail(ready.error().message);
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  if (!kind.empty()) {
    // The widget found is used only to check the name; the run receives the kind as text. A
    // misspelt kind thus ends with an error.
    auto widget = hostcore::findWidget(*extension, kind);
    if (!widget) return fail(widget.error().message);
    options.kind = kind;
  }
  if (!family.empty()) {
    auto parsed = parseFamily(family);
    if (!parsed) return fail(parsed.error().message);
    options.family = *parsed;
  }
  std::unique_ptr<RunLog> runLog;
  if (!out.empty()) {
    auto created = RunLog::create(std::filesystem::path(out) / "run.json");
    if (!created) return fail(created.error().message);
    runLog = std::move(*created);
  }
  // The callback changes these through references and without a lock, so it relies on runWidgets
  // calling it for one record at a time.
  std::size_t answered = 0;
  bool faults = false;
  auto ran = runWidgets(extension->widgets(), options, [&](RunRecord record) {
    ++answered;
    // Once set, this stays set: one bad record among many is enough for status 1.
    faults = faults || !record.ok();
    if (runLog) runLog->append(record);
  });
  // The log must be reset before endNow, because _Exit would skip its destructor. finish() is
  // reached only by a run that went through.
  if (!ran) {
    runLog.reset();  // no half log left behind
    endNow(fail(ran.error().message));
  }
  if (runLog)
    if (auto written = runLog->finish(); !written) return fail(written.error().message);
  Log::diagnostic("widget-host: " + std::to_string(answered) + " timeline requests answered");
  return faults ? 1 : 0;
}

// The appearance and the output folder are checked before the extension is loaded, so a wrong
// argument fails early.
int galleryCommand(const Common& common, GalleryOptions options, const std::string& appearance,
                   const std::string& out) {
  auto parsed = parseAppearance(appearance);
  if (!parsed) return fail(parsed.error().message);
  options.appearance = *parsed;
  if (auto ready = prepareOutputFolder(out); !ready) return fail(ready.error().message);
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  // stem() drops the folder and the last suffix: a module at ext/Photos.so gives the title "Photos
  // widgets".
  options.title = extension->module.stem().string() + " widgets";
  auto pictures = writeGallery(extension->widgets(), options, out);
  if (!pictures) endNow(fail(pictures.error().message));
  Log::diagnostic("widget-host: gallery of " + std::to_string(*pictures) + " pictures at " +
                  (std::filesystem::path(out) / "index.html").string());
  return 0;
}

// Moments of this process's start on the monotonic clock (CLOCK_MONOTONIC, shared by every
// process of the machine), for `serve --report-start`.
struct StartMoments {
  // Taken in this order, so the difference between two neighbours is the time that step took:
  // `imageLibrary` minus `arguments` is the start of the image library.
  double main = 0;
  double arguments = 0;
  double imageLibrary = 0;
};

// This clock is not affected by changes to the time of day. Whole seconds and nanoseconds are
// joined: 12 s and 500000000 ns give 12.5.
double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int serveCommand(const Common& common, const ServeOptions& options, int socket, bool reportStart,
                 const StartMoments& moments) {
  if (socket < 0) return fail("--socket needs the descriptor of a SOCK_SEQPACKET socket");
  // serveWidgets applies the speed only to a set clock, so the clock is set to its own present
  // time. At speed 60, two real seconds then move it by 120. With --now, start() sets it; at speed
  // 1 without --now the real clock stays in use.
  if (options.speed != 1 && common.now.empty())
    foundation::Clock::set(foundation::Clock::now());  // --speed moves a set clock
  auto extension = start(common);
  if (!extension) return fail(extension.error().message);
  if (reportStart) {
    // The extension's moment is read here as an argument, right after start() returned, so it
    // includes loading the module.
    foundation::Log::diagnosticf(
        "widget-host serve: start moments (monotonic seconds): main %.6f arguments %.6f image-library %.6f "
        "extension %.6f",
        moments.main, moments.arguments, moments.imageLibrary, monotonicSeconds());
    std::fflush(stderr);
  }
  // This call does not return, which is why no status follows it. It also keeps this frame, and so
  // `extension`, alive for the server's threads, which hold a reference to it.
  serveWidgets(*extension, socket, options);
}

}  // namespace

int main(int argc, char** argv) {
  StartMoments moments;
  // Taken before the options are built, so that work counts towards the `arguments` moment.
  moments.main = monotonicSeconds();
  CLI::App app{
      "Starts a widget extension module as the widget host does, asks its providers for entries and draws them."};
  // Exactly one subcommand is required. Sharing `common`, `shown` and `out` between subcommands
  // depends on this, and so does the choice of command at the end.
  app.require_subcommand(1);

  Common common;
  Shown shown;
  std::string out;

  auto* list = app.add_subcommand("list", "the bundle's widgets: kind, display name, description, families");
  addCommon(list, common);

  auto* render =
      app.add_subcommand("render", "run one request and draw every entry of its result to PNG, with report.json");
  addCommon(render, common);
  addShown(render, shown);
  render->add_option("--out", out, "the output folder")->required();

  std::string at;
  std::size_t entryIndex = 0;
  auto* tap = app.add_subcommand("tap", "print the URL a tap at X,Y (points) opens, or none");
  addCommon(tap, common);
  addShown(tap, shown);
  tap->add_option("--at", at, "X,Y in points from the top left")->required();
  tap->add_option("--entry", entryIndex, "which entry of the result")->capture_default_str();

  std::string className, selector;
  std::vector<std::string> arguments;
  auto* call =
      app.add_subcommand("call", "call an operation the extension published to the object runtime; prints JSON");
  // MODULE is added first, and positional arguments are filled in the order they were added:
  // MODULE, CLASS, SELECTOR, then whatever is left goes to ARG.
  addCommon(call, common);
  call->add_option("CLASS", className, "the published class")->required();
  call->add_option("SELECTOR", selector, "the selector (metodoPulisciURLWithStringaURL:)")->required();
  call->add_option("ARG", arguments, "arguments, JSON where they parse, else text");

  RunOptions runOptions;
  // Kept as text beside `runOptions`, because runCommand has to check them against the loaded
  // extension and the known families.
  std::string runKind, runFamily;
  auto* run =
      app.add_subcommand("run", "follow the reload policies on the process clock for a while, logging each request");
  addCommon(run, common);
  run->add_option("--kind", runKind, "only this widget");
  run->add_option("--family", runFamily, "only this family");
  run->add_option("--duration", runOptions.duration, "seconds of clock time")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  run->add_option("--speed", runOptions.speed, "clock seconds per real second")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  // Zero is a meaningful tick, so the check allows it, while duration and speed must be above
  // zero.
  run->add_option("--tick", runOptions.tick,
                  "real seconds between looks at the schedule; 0 moves the clock straight to the next due "
                  "request once the last ones are answered (with --now: a simulated run, as fast as it goes)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  run->add_option("--threads", runOptions.threads, "host threads calling providers")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  run->add_option("--overlap", runOptions.overlap, "copies of each request issued at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  run->add_option("--slow-after", runOptions.slowAfter, "report requests slower than this (seconds)")
      ->capture_default_str();
  run->add_option("--timeout", runOptions.hungAfter, "end the run when a request has not returned after this (seconds)")
      ->capture_default_str();
  run->add_option("--param", runOptions.parameters, "an intent parameter, name=value");
  // Optional here, unlike in render and gallery, which share the same variable.
  run->add_option("--out", out, "a folder for run.json");

  GalleryOptions galleryOptions;
  std::string galleryAppearance = "light";
  auto* gallery =
      app.add_subcommand("gallery", "every widget in every family and request into one HTML page (index.html)");
  addCommon(gallery, common);
  gallery->add_option("--scale", galleryOptions.scale, "pixels per point")
      ->capture_default_str()
      ->check(CLI::Range(0.5, 8.0));
  gallery->add_option("--appearance", galleryAppearance, "light or dark")->capture_default_str();
  gallery->add_option("--param", galleryOptions.parameters, "an intent parameter, name=value");
  gallery->add_option("--timeout", galleryOptions.timeoutSeconds, "seconds a request may take")->capture_default_str();
  gallery->add_option("--out", out, "the output folder")->required();

  ServeOptions serveOptions;
  int serveSocket = -1;
  auto* serve = app.add_subcommand(
      "serve", "run the extension for another program over a socket; entries drawn into shared memory");
  addCommon(serve, common);
  serve->add_option("--socket", serveSocket, "the inherited descriptor of the socket to serve on")->required();
  serve->add_option("--threads", serveOptions.threads, "host threads calling providers")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  // Zero is refused because the server divides by the speed to find out how long to sleep in real
  // time.
  serve->add_option("--speed", serveOptions.speed, "clock seconds per real second")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  // With 0, serveWidgets does not start the thread that watches for idleness.
  serve
      ->add_option("--idle", serveOptions.idleSeconds,
                   "end after this many seconds with nothing asked (0: only when the peer closes the socket)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  bool reportStart = false;
  serve->add_flag("--report-start", reportStart,
                  "say on standard error when main began, the arguments were read, the image library and the "
                  "extension were started (monotonic clock), for measuring the start");

  // On a parse error or --help this macro returns from main with CLI11's own status, so nothing
  // below runs. It writes the parsed values through the references given above.
  CLI11_PARSE(app, argc, argv);
  moments.arguments = monotonicSeconds();
  // Started after parsing, so --help does not wait for it, and before any command, since several
  // of them draw.
  if (auto started = imaging::start(); !started) return fail(started.error().message);
  moments.imageLibrary = monotonicSeconds();

  int status = 0;
  // An App converts to true when it was given on the command line, so one of these branches runs.
  if (*list)
    status = listCommand(common);
  else if (*render)
    status = renderCommand(common, shown, out);
  else if (*tap)
    status = tapCommand(common, shown, at, entryIndex);
  else if (*call)
    status = callCommand(common, className, selector, arguments);
  else if (*run)
    status = runCommand(common, runOptions, runKind, runFamily, out);
  else if (*gallery)
    status = galleryCommand(common, galleryOptions, galleryAppearance, out);
  else if (*serve)
    status = serveCommand(common, serveOptions, serveSocket, reportStart, moments);
  // Reached by commands that return normally; those that leave through endNow have flushed there.
  std::fflush(nullptr);
  return status;
}
