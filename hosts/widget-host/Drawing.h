#pragma once
// Drawing a request's entries as the host shows them: each entry's view is built for the
// family and appearance, laid out as the host lays out that family (widgets/HostedContent.h),
// rendered at the family's size and the chosen scale, and written as a PNG. The JSON
// report tells what was drawn: entries, dates, relevance, reload policy, the widget's URL and
// each link region (rectangles in points, origin top left).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "WidgetMessages.h"
#include "foundation/Result.h"
#include "views/Render.h"
#include "widgets/Configuration.h"

namespace widgethost {

struct DrawSettings {
  widgets::WidgetFamily family = widgets::WidgetFamily::systemSmall;
  double scale = 3;
  views::Appearance appearance = views::Appearance::light;
};

struct DrawnEntry {
  foundation::Date date;
  std::optional<widgets::TimelineEntryRelevance> relevance;
  std::string file;  // PNG file name, relative to the output folder
  int pixelWidth = 0;
  int pixelHeight = 0;
  // URL and link regions of the drawing; its picture is dropped once written, so a long
  // timeline does not hold every entry's pixels at once.
  views::RenderResult rendered;
};

// The rendered picture and links of one entry.
views::RenderResult drawEntry(const widgets::WidgetConfiguration& widget, const widgets::HostEntry& entry,
                              const DrawSettings& settings);

// Draws every entry of `outcome` into `folder` as <stem>-<index>.png.
foundation::Result<std::vector<DrawnEntry>> drawOutcome(const widgets::WidgetConfiguration& widget,
                                                        const widgets::RequestOutcome& outcome,
                                                        const DrawSettings& settings,
                                                        const std::filesystem::path& folder, const std::string& stem);

// A timeline's reload policy as the widget process's messages and the reports carry it.
std::optional<hostcore::ReloadPolicy> policyOf(const std::optional<widgets::TimelineReloadPolicy>& policy);

// report.json of a drawn outcome (hostcore::OutcomeReport).
nlohmann::json outcomeJson(const widgets::WidgetConfiguration& widget, const widgets::RequestOutcome& outcome,
                           const DrawSettings& settings, const std::vector<DrawnEntry>& drawn);

// Makes `folder` (and its parents) and checks that a file can be written in it.
foundation::Status prepareOutputFolder(const std::filesystem::path& folder);

// "Velora_widget-systemSmall-timeline": a file-name stem made of safe characters only.
std::string fileStem(const std::string& kind, widgets::WidgetFamily family, widgets::RequestKind request);

}  // namespace widgethost
