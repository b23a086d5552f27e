#pragma once
// The gallery: every widget of an extension in every family it supports and every request,
// drawn into one HTML page (index.html) with its pictures (images/), entry dates, relevance,
// reload policy and links; each link region is also a clickable box over its picture. A small
// script on the page marks the body with data-images-loaded="<loaded>/<total>" and
// data-all-images-loaded="yes" once every picture has decoded, for automated checks.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Drawing.h"
#include "foundation/Result.h"

namespace widgethost {

struct GalleryOptions {
  double scale = 2;
  views::Appearance appearance = views::Appearance::light;
  double timeoutSeconds = 30;
  std::vector<std::string> parameters;  // name=value for configurable widgets
  std::string title = "Widgets";
};

// Writes the page and its pictures into `folder`; returns how many pictures it drew. Faulty
// requests appear on the page with their faults; an error only when the folder is unusable or
// a request hangs.
foundation::Result<std::size_t> writeGallery(const std::vector<widgets::WidgetConfiguration>& widgets,
                                             const GalleryOptions& options, const std::filesystem::path& folder);

}  // namespace widgethost
