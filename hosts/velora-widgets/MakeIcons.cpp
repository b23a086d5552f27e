// velora-board-icons: an application icon in the hicolor sizes, made at build time from a
// picture of a bundle (the board's theme logo, the camera's sticker). Writes
// OUT/<N>x<N>/apps/NAME.png.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "graphics/Canvas.h"
#include "graphics/Surfaces.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

namespace {

// `logo` scaled to size x size with Cairo's best filter; the empty image when it cannot be drawn.
imaging::Image scaled(const imaging::UIImage& logo, int size) {
  graphics::Surface source = graphics::readingSurface(logo);
  graphics::Canvas icon(size, size);
  cairo_t* cr = icon.state();
  if (!source || !cr) return imaging::UIImage::empty();
  cairo_scale(cr, static_cast<double>(size) / logo.pixelWidth(), static_cast<double>(size) / logo.pixelHeight());
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  return imaging::UIImage::withPixels(icon.share());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    foundation::Log::diagnosticf("usage: velora-board-icons LOGO.png OUT NAME");
    return 2;
  }
  if (auto started = imaging::start(); !started)
    return foundation::Log::diagnosticf("%s", started.error().message.c_str()), 2;
  auto logo = imaging::decodeImageFile(argv[1]);
  if (!logo) return foundation::Log::diagnosticf("velora-board-icons: %s", logo.error().message.c_str()), 1;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    auto png = imaging::encodePNG(*scaled(**logo, size), 9);  // an empty image is an error
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path file = std::filesystem::path(argv[2]) / folder / "apps" / (std::string(argv[3]) + ".png");
    std::filesystem::create_directories(file.parent_path());
    if (!png || !foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*png)))
      return foundation::Log::diagnosticf("velora-board-icons: cannot write %s", file.c_str()), 1;
  }
  return 0;
}
