#pragma once
// The demo library: real photographs from the system's wallpaper packages, generated photos
// whose metadata marks a front camera, a depth map or a long exposure, and a few short
// generated videos, imported into a library with authorization 3.
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/Result.h"
#include "photos/Importer.h"

namespace tool {

struct SampleSources {
  std::filesystem::path wallpapers = "/usr/share/backgrounds";  // its *.jpg and mate/nature, mate/abstract
  std::string ffmpeg = "ffmpeg";                                // videos are left out when it is missing
};

// Builds the demo library in `folder` (its files go to folder/Originals). Existing files are
// kept, so a second run only adds what is missing. `say` receives progress lines.
foundation::Result<photos::ImportSummary> buildSampleLibrary(const std::filesystem::path& folder,
                                                             const SampleSources& sources,
                                                             const std::function<void(const std::string&)>& say,
                                                             const photos::ImportProgress& progress);

}  // namespace tool
