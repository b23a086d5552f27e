// velora-board-icons: the board's application icon in the hicolor sizes, made at build time
// from the app's theme logo in the widget bundle. Writes OUT/<N>x<N>/apps/NAME.png.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

// Exits with 2 for a wrong argument count or when imaging cannot start, and with 1 when the logo
// cannot be decoded or an icon cannot be written.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velora-board-icons LOGO.png OUT NAME\n");
    return 2;
  }
  if (auto started = imaging::start(); !started)
    return std::fprintf(stderr, "%s\n", started.error().message.c_str()), 2;
  auto logo = imaging::decodeImageFile(argv[1]);
  if (!logo) return std::fprintf(stderr, "velora-board-icons: %s\n", logo.error().message.c_str()), 1;
  // A reference into the decoded logo, which has to outlive the loops below.
  const auto& source = *(*logo)->pixels();
  // Cairo's ARGB32 from premultiplied RGBA.
  cairo_surface_t* input = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.width, source.height);
  unsigned char* data = cairo_image_surface_get_data(input);
  // Rows are addressed through Cairo's own stride, which may be larger than width * 4.
  int stride = cairo_image_surface_get_stride(input);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      const std::uint8_t* p = source.row(y) + x * 4;
      std::uint8_t* q = data + y * stride + x * 4;
      // ARGB32 is a native-endian word, so on a little-endian machine its bytes lie as B, G, R, A:
      // RGBA 10 20 30 255 becomes 30 20 10 255. Both sides are premultiplied, so no colour
      // arithmetic is needed.
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  // Cairo has to be told that the pixels were written behind its back before the surface serves as
  // a source.
  cairo_surface_mark_dirty(input);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    cairo_surface_t* output = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(output);
    // The axes scale separately, so a logo that is not square is squeezed to fill the square icon.
    // A 512 x 512 logo at size 16 gets a factor of 1/32.
    cairo_scale(cr, static_cast<double>(size) / source.width, static_cast<double>(size) / source.height);
    cairo_set_source_surface(cr, input, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the source is.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(output);
    auto pixels = std::make_shared<imaging::PixelBuffer>(size, size);
    const unsigned char* out = cairo_image_surface_get_data(output);
    int outStride = cairo_image_surface_get_stride(output);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const unsigned char* q = out + y * outStride + x * 4;
        std::uint8_t* p = pixels->row(y) + x * 4;
        p[0] = q[2], p[1] = q[1], p[2] = q[0], p[3] = q[3];
      }
    cairo_surface_destroy(output);
    auto png = imaging::encodePNG(*imaging::UIImage::withPixels(pixels), 9);
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    // With OUT "share", NAME "board" and size 48 this gives share/48x48/apps/board.png.
    std::filesystem::path file = std::filesystem::path(argv[2]) / folder / "apps" / (std::string(argv[3]) + ".png");
    std::filesystem::create_directories(file.parent_path());
    // The first failure ends the run; the sizes already written stay on disk.
    if (!png || !foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*png)))
      return std::fprintf(stderr, "velora-board-icons: cannot write %s\n", file.c_str()), 1;
  }
  cairo_surface_destroy(input);
  return 0;
}
