/*
 * Runs the widget-host program through the shell, as a user would, and checks its exit status, its
 * two output streams and the files it writes. Each test gets its own temporary folder; host()
 * sends stdout and stderr to files there and reads them back, and the tests then parse JSON
 * reports, PNG headers and the gallery page. Expected values follow from the widgets in the test
 * extension and from a fixed --now where dates are compared. The host's --out is often that same
 * folder, so its files land beside the captured streams.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "common/Installed.h"
#include "test_extensions.h"

namespace {

namespace fs = std::filesystem;
using widgethosttest::kExtensions;
const std::string kModule = (kExtensions / "TestWidgets.so").string();

// What one run left behind. A status of -1 means the process did not exit normally, so it matches
// no real exit code.
struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary so that PNG bytes arrive unchanged. A file that cannot be opened gives an empty
// string, so a missing report shows up as a JSON parse error in the caller.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WidgetHostCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/widget-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the host with `arguments` (already quoted where needed).
  HostRun host(const std::string& arguments) {
    // The shell splits this line, so an argument with spaces or braces must arrive quoted. Each
    // run truncates the same two files; earlier results survive only because HostRun holds copies
    // of the text.
    std::string command = std::string(WIDGET_HOST) + " " + arguments + " >" + (dir / "stdout").string() + " 2>" +
                          (dir / "stderr").string();
    // std::system returns a wait status, not an exit code: an exit with 2 has to be unpacked by
    // WEXITSTATUS before it compares equal to 2.
    int raw = std::system(command.c_str());
    return HostRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "stdout"), slurp(dir / "stderr")};
  }
  // Drops trailing newlines, then keeps what follows the last one left: "log\nnone\n" gives
  // "none". Needed because the extension's log shares stdout with the result. Text of newlines
  // alone gives an empty string.
  std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') == std::string::npos ? 0 : trimmed.find_last_of('\n') + 1);
  }
  fs::path dir;
};

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& file) {
  std::string bytes = slurp(file);
  // The signature takes 8 bytes, the first chunk's length and type 8 more, then width and height 4
  // each: 24 bytes in all. Anything shorter or not PNG gives 0 by 0, which equals no expected
  // size.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  // Big-endian. The casts matter where char is signed: 676 is stored as 00 00 02 A4, and a
  // sign-extended A4 would set all the higher bits of the result.
  auto word = [&](int at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {word(16), word(20)};
}

TEST_F(WidgetHostCli, ListShowsTheWidgetsForTheChosenSystemVersion) {
  // Slots adds systemLarge from version 17 on, hence 3 families against 2; Counter keeps its three
  // families, and only its contentMarginsDisabled changes.
  for (auto [version, slotsFamilies, margins] : {std::tuple{17, 3u, true}, std::tuple{16, 2u, false}}) {
    HostRun run = host("list " + kModule + " --system-version " + std::to_string(version));
    ASSERT_EQ(run.status, 0) << run.err;
    auto listed = nlohmann::json::parse(run.out);
    ASSERT_EQ(listed["widgets"].size(), 2u);
    EXPECT_EQ(listed["widgets"][0]["kind"], "Slots");
    EXPECT_EQ(listed["widgets"][0]["intent"], "SlotsIntent");
    EXPECT_EQ(listed["widgets"][0]["families"].size(), slotsFamilies);
    EXPECT_EQ(listed["widgets"][1]["families"],
              nlohmann::json({"accessoryRectangular", "accessoryInline", "systemSmall"}));
    EXPECT_EQ(listed["widgets"][1]["contentMarginsDisabled"], margins);
    EXPECT_EQ(listed["widgets"][1]["displayName"], "Counter");
  }
}

TEST_F(WidgetHostCli, RenderDrawsEveryEntryAndReportsDatesRelevancePolicyAndLinks) {
  HostRun run = host("render " + kModule +
                     " --kind Slots --family systemMedium --param slots=4 --scale 2 --now 2026-12-18T11:30:00Z --out " +
                     dir.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("TimeLine Timeline(entries: ["), std::string::npos) << "the extension's log goes to stdout";
  auto report = nlohmann::json::parse(slurp(dir / "report.json"));
  EXPECT_EQ(report["request"], "timeline");
  EXPECT_EQ(report["policy"]["kind"], "after");
  // The provider asks for a reload 35 minutes after its first entry: 11:30 becomes 12:05. The
  // entries themselves fall on 11:30, 11:31 and 11:32.
  EXPECT_EQ(report["policy"]["date"], "2026-12-18T12:05:00.000Z");
  ASSERT_EQ(report["entries"].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& entry = report["entries"][i];
    EXPECT_EQ(entry["date"], "2026-12-18T11:3" + std::to_string(i) + ":00.000Z");
    EXPECT_EQ(entry["relevance"]["score"], 10.0 * (i + 1));
    EXPECT_EQ(entry["widgetURL"], "test://slots");
    ASSERT_EQ(entry["links"].size(), 4u);
    for (int slot = 0; slot < 4; ++slot) {
      const auto& link = entry["links"][slot];
      EXPECT_EQ(link["url"], "test://slot/" + std::to_string(slot));
      EXPECT_GT(link["frame"]["width"].get<double>(), 0);
      // Link frames are in points while the picture is in pixels: at scale 2 the 676-pixel image
      // is 338 points wide, and no slot may stick out past that.
      EXPECT_LE(link["frame"]["x"].get<double>() + link["frame"]["width"].get<double>(), 338.0);
    }
    EXPECT_EQ(pngSize(dir / entry["image"].get<std::string>()), (std::pair<int, int>{676, 316}));
  }

  // Written to a subfolder so that its report does not replace the one above. A placeholder is a
  // single entry rather than a timeline, so there is no policy to report.
  HostRun placeholder =
      host("render " + kModule + " --kind Counter --family accessoryInline --request placeholder --out " +
           (dir / "p").string());
  ASSERT_EQ(placeholder.status, 0) << placeholder.err;
  auto placeholderReport = nlohmann::json::parse(slurp(dir / "p" / "report.json"));
  EXPECT_TRUE(placeholderReport["policy"].is_null());
  ASSERT_EQ(placeholderReport["entries"].size(), 1u);
  EXPECT_TRUE(placeholderReport["entries"][0]["widgetURL"].is_null());
  EXPECT_EQ(pngSize(dir / "p" / placeholderReport["entries"][0]["image"].get<std::string>()),
            (std::pair<int, int>{771, 78}));
}

TEST_F(WidgetHostCli, TapOpensTheLinkUnderThePointElseTheWidgetURLElseNone) {
  HostRun render =
      host("render " + kModule + " --kind Slots --family systemSmall --request snapshot --out " + dir.string());
  ASSERT_EQ(render.status, 0) << render.err;
  // The tap point is taken from the rendered layout, the middle of the second slot, so the test
  // survives a change of spacing. This works because --at and the reported frames use the same
  // coordinates.
  auto link = nlohmann::json::parse(slurp(dir / "report.json"))["entries"][0]["links"][1]["frame"];
  double x = link["x"].get<double>() + link["width"].get<double>() / 2;
  double y = link["y"].get<double>() + link["height"].get<double>() / 2;
  struct Case {
    std::string arguments;
    std::string opens;
  };
  for (const Case& c :
       {Case{"--kind Slots --family systemSmall --request snapshot --at " + std::to_string(x) + "," + std::to_string(y),
             "test://slot/1"},
        Case{"--kind Slots --family systemSmall --request snapshot --at 2,2", "test://slots"},
        Case{"--kind Counter --family systemSmall --at 20,20", "none"}}) {
    HostRun tap = host("tap " + kModule + " " + c.arguments);
    ASSERT_EQ(tap.status, 0) << tap.err;
    EXPECT_EQ(lastLine(tap.out), c.opens) << c.arguments;
  }
}

TEST_F(WidgetHostCli, CallSendsToTheRuntimeTheExtensionPublishedTo) {
  HostRun greet = host("call " + kModule + " TestGreeter greetingFor: world");
  ASSERT_EQ(greet.status, 0) << greet.err;
  EXPECT_EQ(lastLine(greet.out), "\"hello world\"");

  // The result is written as JSON on the last line: a string in quotes, an object as a record
  // naming its class.
  HostRun made = host("call " + kModule + " SlotsIntent new");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(nlohmann::json::parse(lastLine(made.out))["class"], "SlotsIntent");

  HostRun unknown = host("call " + kModule + " NoSuchClass anything");
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err.find("NoSuchClass"), std::string::npos);
}

// The byte C3 opens a two-byte UTF-8 sequence, but the underscore after it cannot continue one.
// Only that byte is replaced, and the rest of the text is kept.
TEST_F(WidgetHostCli, CallTakesAndWritesAnyText) {
  // Bytes that are not UTF-8 are written as U+FFFD.
  HostRun greet = host("call " + kModule + " TestGreeter greetingFor: 'Velora://\xc3_film1_2'");
  ASSERT_EQ(greet.status, 0) << greet.err;
  EXPECT_EQ(lastLine(greet.out), "\"hello Velora://\xef\xbf\xbd_film1_2\"");

  // JSON nested deeper than a value holds is taken as the text it is.
  std::string deep;
  // Five bytes per opening and one per closing brace make 120001 bytes. The shell gets the whole
  // command as a single argument, which Linux limits to 128 KiB, so a much larger count would fail
  // before the host starts.
  for (int i = 0; i < 20000; ++i) deep += "{\"a\":";
  deep += "1" + std::string(20000, '}');
  HostRun nested = host("call " + kModule + " TestGreeter greetingFor: '" + deep + "'");
  ASSERT_EQ(nested.status, 0) << nested.err;
  EXPECT_EQ(lastLine(nested.out), nlohmann::json("hello " + deep).dump());
}

// A provider that breaks its contract ends the host with status 1; a request that runs out of
// time, tested next, ends it with 2.
TEST_F(WidgetHostCli, ProvidersThatBreakTheContractAreReported) {
  std::string faulty = (kExtensions / "FaultyWidgets.so").string();
  struct Case {
    const char* request;
    const char* says;
  };
  for (Case c : {Case{"snapshot", "without calling its completion"}, Case{"timeline", "completion 2 times"},
                 Case{"placeholder", "threw from its placeholder request: no placeholder today"}}) {
    HostRun run = host("render " + faulty + " --kind Faulty --family systemSmall --request " + c.request + " --out " +
                       dir.string());
    EXPECT_EQ(run.status, 1) << c.request;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST_F(WidgetHostCli, ARequestThatTakesTooLongIsReportedWithItsTime) {
  std::string faulty = (kExtensions / "FaultyWidgets.so").string();
  HostRun render = host("render " + faulty + " --kind Slow --family systemSmall --timeout 0.3 --out " + dir.string());
  EXPECT_EQ(render.status, 2);
  EXPECT_NE(render.err.find("the timeline request of Slow did not return within 0.3 s"), std::string::npos)
      << render.err;

  // The run command must also give up on the stuck provider, and words its message differently
  // from render.
  HostRun run = host("run " + faulty + " --kind Slow --duration 60 --timeout 0.3");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Slow systemSmall: the timeline request has not returned after"), std::string::npos)
      << run.err;
}

TEST_F(WidgetHostCli, BadInputGivesOneClearMessageAndAFailingStatus) {
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the host runs. The plain file named "file" makes the output folder file/sub impossible to
  // create.
  std::ofstream(dir / "Fake.so") << "not a module";
  std::ofstream(dir / "file") << "x";
  std::string render = "render " + kModule + " --out " + (dir / "o").string() + " ";
  struct Case {
    std::string arguments;
    std::string says;
  };
  for (const Case& c : {
           Case{render + "--kind Clock --family systemSmall", "no widget of kind \"Clock\""},
           Case{render + "--kind Slots --family huge", "unknown family \"huge\""},
           Case{render + "--kind Slots --family accessoryInline", "does not support the family accessoryInline"},
           Case{render + "--kind Slots --family systemLarge --system-version 16",
                "does not support the family systemLarge"},
           Case{render + "--kind Slots --family systemSmall --request later", "unknown request"},
           Case{render + "--kind Slots --family systemSmall --now yesterday", "cannot read the time \"yesterday\""},
           Case{render + "--kind Slots --family systemSmall --now @1e300", "cannot read the time \"@1e300\""},
           Case{render + "--kind Slots --family systemSmall --param slots", "name=value"},
           Case{render + "--kind Slots --family systemSmall --param colour=4", "has no parameter \"colour\""},
           Case{render + "--kind Slots --family systemSmall --param slots=many", "takes a whole number"},
           Case{render + "--kind Counter --family systemSmall --param slots=2", "takes no parameter"},
           Case{render + "--kind Slots --family systemSmall --system-version 14", "system version 14"},
           Case{render + "--kind Slots --family systemSmall --appearance sepia", "unknown appearance"},
           Case{render + "--kind Slots --family systemSmall --library " + (dir / "no-library").string(),
                "is not a directory"},
           Case{"render " + kModule + " --kind Slots --family systemSmall --out " + (dir / "file" / "sub").string(),
                "output folder"},
           Case{"render " + kModule + " --kind Slots --family systemSmall --out /proc/widget-host", "output folder"},
           Case{"tap " + kModule + " --kind Slots --family systemSmall --at 12", "cannot read the point"},
           Case{"list " + (dir / "Fake.so").string(), "cannot load"},
           Case{"list " + (dir / "Missing.so").string(), "no extension module"},
           Case{"list " + (kExtensions / "NotAnExtension.so").string(), "is not an extension"},
           Case{"list " + (kExtensions / "Bundleless.so").string(), "Bundleless.bundle"},
       }) {
    HostRun run = host(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << "\n" << run.err;
    // Allows a message of two lines at most, so a stack trace or usage text printed along with the
    // right words still fails the test.
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
}

TEST_F(WidgetHostCli, RunFollowsReloadPoliciesOnAFastClock) {
  // The duration counts on the widget's clock: 4000 seconds from 10:00 end at 11:06:40, and at
  // speed 36000 they pass in about a ninth of a second.
  HostRun run =
      host("run " + kModule +
           " --kind Slots --family systemSmall --now 2026-12-18T10:00:00Z --speed 36000 --duration 4000 --out " +
           dir.string());
  ASSERT_EQ(run.status, 0) << run.err;
  auto log = nlohmann::json::parse(slurp(dir / "run.json"));
  ASSERT_EQ(log.size(), 2u) << run.err;  // at 10:00 and 10:35; the next would be 11:10, after the end
  EXPECT_EQ(log[0]["requestedAt"], "2026-12-18T10:00:00.000Z");
  EXPECT_EQ(log[0]["nextReload"], "2026-12-18T10:35:00.000Z");
  EXPECT_NE(run.err.find("request timeline Slots systemSmall"), std::string::npos);
  // The log was written as the run went and then put in place: nothing else is left behind.
  std::vector<std::string> files;
  // Directory order is unspecified, so the names are sorted before comparing. The stdout and
  // stderr files come from host() itself.
  for (const auto& file : fs::directory_iterator(dir)) files.push_back(file.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"run.json", "stderr", "stdout"}));
}

// A widget drawn dark with a transparent body shows white text: the page behind each figure
// must be dark too, and light for light pictures.
TEST_F(WidgetHostCli, GalleryPutsFiguresOnTheAppearanceTheyAreDrawnIn) {
  for (const char* appearance : {"light", "dark"}) {
    SCOPED_TRACE(appearance);
    fs::path out = dir / appearance;
    HostRun run = host("gallery " + kModule + " --scale 1 --appearance " + appearance + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string page = slurp(out / "index.html");
    // The colour every figure is laid on, followed through the page's custom property.
    std::smatch rule, value;
    // Two steps: the figure rule names a custom property, then the first definition of that
    // property in the page gives the colour. The matches point into page, which must stay
    // unchanged while they are used.
    ASSERT_TRUE(std::regex_search(page, rule, std::regex(R"(figure\{[^}]*background:var\((--[a-z]+)\))")));
    ASSERT_TRUE(std::regex_search(page, value, std::regex(rule[1].str() + ":#([0-9a-f]{3,6})")));
    std::string hex = value[1].str();
    // Short form doubles each digit: #1af means #11aaff.
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    int r = std::stoi(hex.substr(0, 2), nullptr, 16), g = std::stoi(hex.substr(2, 2), nullptr, 16),
        b = std::stoi(hex.substr(4, 2), nullptr, 16);
    // Weighted by how bright each primary looks; black gives 0 and white gives 1. The wide gap
    // between the two thresholds leaves room for other shades of page.
    double luminance = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    if (std::string(appearance) == "dark")
      EXPECT_LT(luminance, 0.2) << hex;
    else
      EXPECT_GT(luminance, 0.8) << hex;
  }
}

TEST_F(WidgetHostCli, GalleryLoadsInHeadlessChromiumWithEveryPicture) {
  HostRun run = host("gallery " + kModule + " --scale 1 --out " + dir.string());
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t pictures = 0;
  for (const auto& file : fs::directory_iterator(dir / "images")) pictures += file.path().extension() == ".png";
  // Slots: 3 families x (1 + 1 + 3) entries; Counter: 3 families x (1 + 1 + 5) entries.
  EXPECT_EQ(pictures, 3u * 5 + 3u * 7);
  std::string page = slurp(dir / "index.html");
  EXPECT_NE(page.find("test://slot/2"), std::string::npos);

  const char* chromium = "/usr/bin/chromium";
  VELORA_REQUIRE_INSTALLED(access(chromium, X_OK) == 0, "chromium at /usr/bin/chromium, to open the page,");
  char profile[] = "/tmp/widget-host-chromium-XXXXXX";
  // A fresh profile keeps the browser away from the user's own. It lives outside dir and is
  // removed before the status is asserted, because a failed assertion returns at once and would
  // leave it behind.
  ASSERT_NE(mkdtemp(profile), nullptr);
  // Chromium refuses to start as root with its sandbox on, hence the extra flag for that user. The
  // virtual time budget gives the page time to load its pictures before the DOM is dumped.
  std::string command =
      std::string(chromium) +
      " --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update"
      " --disable-sync --user-data-dir=" +
      profile + (geteuid() == 0 ? " --no-sandbox" : "") + " --virtual-time-budget=5000 --dump-dom file://" +
      (dir / "index.html").string() + " >" + (dir / "dom.html").string() + " 2>/dev/null";
  int status = std::system(command.c_str());
  fs::remove_all(profile);
  ASSERT_EQ(status, 0) << command;
  std::string dom = slurp(dir / "dom.html");
  // With all 36 pictures on disk this looks for "36/36", so a picture that exists but does not
  // load in the page is caught.
  std::string expected = "data-images-loaded=\"" + std::to_string(pictures) + "/" + std::to_string(pictures) + "\"";
  EXPECT_NE(dom.find(expected), std::string::npos) << "expected " << expected << " in the page chromium loaded";
  EXPECT_NE(dom.find("data-all-images-loaded=\"yes\""), std::string::npos);
}

}  // namespace
