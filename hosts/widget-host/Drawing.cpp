/*
 * Turns the entries a widget delivered for a request into PNG files and a JSON report that
 * describes them. Each entry is rendered and written in drawOutcome(), which keeps the links and
 * pixel sizes but not the pixels; outcomeJson() then combines those records with the facts of the
 * request. The output folder must exist before anything is drawn, which prepareOutputFolder() sees
 * to, and file names start with a stem such as the one fileStem() makes.
 */
#include "Drawing.h"

#include <cctype>

#include "WidgetMessages.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "widgets/HostedContent.h"

namespace widgethost {

using foundation::Error;

views::RenderResult drawEntry(const widgets::WidgetConfiguration& widget, const widgets::HostEntry& entry,
                              const DrawSettings& settings) {
  // The family's metrics fix the size, corner radius and monochrome drawing, while scale and
  // appearance come from the settings. Family and appearance go both into the environment the
  // entry's view is built with and into the render request, and the two have to agree.
  const auto& metrics = widgets::metrics(settings.family);
  views::Environment environment;
  environment.family = settings.family;
  environment.colorScheme = settings.appearance;
  views::AnyView content = widgets::hostedContent(widget, settings.family, entry.view(environment));

  views::RenderRequest request;
  request.size = metrics.size;
  request.scale = settings.scale;
  request.appearance = settings.appearance;
  request.family = settings.family;
  request.monochrome = metrics.accessory;
  request.cornerRadius = metrics.cornerRadius;
  return views::render(content, request);
}

// Files are numbered from 0 in entry order, as in stem-0.png and stem-1.png. The first entry that
// fails ends the call with an error; pictures already written for earlier entries stay in the
// folder.
foundation::Result<std::vector<DrawnEntry>> drawOutcome(const widgets::WidgetConfiguration& widget,
                                                        const widgets::RequestOutcome& outcome,
                                                        const DrawSettings& settings,
                                                        const std::filesystem::path& folder, const std::string& stem) {
  std::vector<DrawnEntry> drawn;
  for (std::size_t index = 0; index < outcome.entries.size(); ++index) {
    const auto& entry = outcome.entries[index];
    DrawnEntry item{entry.date, entry.relevance, stem + "-" + std::to_string(index) + ".png", 0, 0, {}};
    item.rendered = drawEntry(widget, entry, settings);
    if (!item.rendered.image || item.rendered.image->isEmpty())
      return Error{"entry " + std::to_string(index) + " of " + stem + " rendered no picture"};
    VELORA_TRY(auto png, imaging::encodePNG(*item.rendered.image, 6));
    VELORA_TRY(foundation::writeFileAtomically(folder / item.file, std::span<const std::uint8_t>(png)));
    // The size must be read before the image is released below. Dropping the bitmap here means a
    // long timeline holds one decoded picture at a time, while the links and widget URL remain for
    // the report.
    item.pixelWidth = item.rendered.image->pixelWidth();
    item.pixelHeight = item.rendered.image->pixelHeight();
    item.rendered.image.reset();
    drawn.push_back(std::move(item));
  }
  return drawn;
}

// The date is asked for only when the policy is not "at end"; an at-end policy is reported with 0
// in its place. No policy stays no policy.
std::optional<hostcore::ReloadPolicy> policyOf(const std::optional<widgets::TimelineReloadPolicy>& policy) {
  if (!policy) return std::nullopt;
  bool atEnd = policy->kind() == widgets::TimelineReloadPolicy::Kind::atEnd;
  return hostcore::ReloadPolicy{atEnd, atEnd ? 0 : policy->date().secondsSince1970};
}

nlohmann::json outcomeJson(const widgets::WidgetConfiguration& widget, const widgets::RequestOutcome& outcome,
                           const DrawSettings& settings, const std::vector<DrawnEntry>& drawn) {
  const auto& metrics = widgets::metrics(settings.family);
  // The values are matched to the report's fields by position, so their order must follow the
  // struct's declaration. Entries start empty and are added below.
  hostcore::OutcomeReport report{widget.kind(),
                                 std::string(metrics.name),
                                 std::string(widgets::requestName(outcome.request)),
                                 metrics.size.width,
                                 metrics.size.height,
                                 settings.scale,
                                 settings.appearance == views::Appearance::dark,
                                 outcome.seconds,
                                 outcome.completionCalls,
                                 outcome.faults,
                                 policyOf(outcome.policy),
                                 {}};
  for (const auto& item : drawn) {
    // Relevance starts absent and is filled in only if the entry gave one, so the report can tell
    // "none" from a score of zero.
    hostcore::ReportEntry entry{item.date.secondsSince1970,
                                std::nullopt,
                                item.file,
                                item.pixelWidth,
                                item.pixelHeight,
                                item.rendered.widgetURL,
                                {}};
    if (item.relevance) entry.relevance = std::pair{item.relevance->score, item.relevance->duration};
    for (const auto& link : item.rendered.links)
      entry.links.push_back({link.url, link.frame.x, link.frame.y, link.frame.width, link.frame.height});
    report.entries.push_back(std::move(entry));
  }
  return hostcore::encodeReport(report);
}

foundation::Status prepareOutputFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that already exists is not an error here. The directory check after it covers a path
  // that ended up as something else without an error code.
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder))
    return Error{"cannot make the output folder " + folder.string() + ": " + (ec ? ec.message() : "not a directory")};
  // A real write, not access(2): that answers yes to root for folders no file can be made in.
  auto probe = folder / ".widget-host-probe";
  if (!foundation::writeFileAtomically(probe, std::string_view("")).ok())
    return Error{"the output folder " + folder.string() + " is not writable"};
  // The result is ignored: a probe that cannot be removed does not make the folder unusable.
  std::filesystem::remove(probe, ec);
  return foundation::okStatus();
}

// Characters of the kind other than letters, digits, "_" and "-" become "_", so dots and slashes
// cannot change the path: "photo.wall/one" gives "photo_wall_one", followed by the family and
// request names.
std::string fileStem(const std::string& kind, widgets::WidgetFamily family, widgets::RequestKind request) {
  std::string safe;
  // isalnum() is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char c : kind) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return safe + "-" + std::string(widgets::familyName(family)) + "-" + std::string(widgets::requestName(request));
}

}  // namespace widgethost
