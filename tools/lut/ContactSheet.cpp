/*
 * Draws equally sized images into a grid on a Cairo surface, with a Pango caption under each, and
 * returns the result as an image. The first cell sets the size for the sheet, pixels are copied
 * straight into the surface's memory, and the finished surface is copied back out. Because direct
 * memory access is mixed with Cairo drawing, flush and mark-dirty calls have to surround it.
 */
#include "ContactSheet.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <memory>

namespace lut {

using foundation::Error;

namespace {

constexpr int kGap = 8;
constexpr int kCaptionHeight = 22;

// Cairo's ARGB32 is premultiplied, one native-endian word per pixel: B, G, R, A in memory here.
void paintImage(cairo_surface_t* surface, const imaging::UIImage& image, int left, int top) {
  // Finishes pending Cairo drawing before the memory is touched; `cairo_surface_mark_dirty` below
  // then tells Cairo that the pixels changed behind its back.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const imaging::PixelBuffer& pixels = *image.pixels();
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint8_t* in = pixels.row(y);
    // Rows are `stride` bytes apart, which may be more than 4 * width. Nothing is clipped here, so
    // the caller must make sure that the image fits.
    unsigned char* out = data + static_cast<std::ptrdiff_t>(top + y) * stride + 4 * left;
    for (int x = 0; x < pixels.width; ++x, in += 4, out += 4) {
      // Swaps red and blue and replaces what was there without blending. Alpha is copied as it is,
      // so the colours must already be premultiplied.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  cairo_surface_mark_dirty(surface);
}

void caption(cairo_t* cr, const std::string& text, int left, int top, int width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 10");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  // Pango measures in units of 1/PANGO_SCALE. Centring and ellipsizing both work against this
  // width, so a long caption is cut to its cell.
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
  cairo_move_to(cr, left, top + 3);
  pango_cairo_show_layout(cr, layout);
  // The layout keeps its own copy of the font description, so this one is freed here.
  pango_font_description_free(font);
  g_object_unref(layout);
}

}  // namespace

foundation::Result<imaging::Image> makeContactSheet(const std::vector<SheetCell>& cells, int columns) {
  if (cells.empty() || !cells.front().image || cells.front().image->isEmpty()) return Error{"no cells for the sheet"};
  const int cellWidth = cells.front().image->pixelWidth();
  const int cellHeight = cells.front().image->pixelHeight();
  // Rounds up, so `columns` must be at least 1: 5 cells in 2 columns give (5 + 1) / 2 = 3 rows.
  // With cells of 100 x 50 the sheet is 8 + 2 * 108 = 224 wide and 8 + 3 * 80 = 248 high.
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  const int width = kGap + columns * (cellWidth + kGap);
  const int height = kGap + rows * (cellHeight + kCaptionHeight + kGap);
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  // Cairo reports failure through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Error{"cannot make a sheet surface"};
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 0.11, 0.11, 0.12);
  cairo_paint(cr.get());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int left = kGap + static_cast<int>(i % static_cast<std::size_t>(columns)) * (cellWidth + kGap);
    const int top =
        kGap + static_cast<int>(i / static_cast<std::size_t>(columns)) * (cellHeight + kCaptionHeight + kGap);
    const auto& image = cells[i].image;
    // Must come before `paintImage`, which writes without bounds checks.
    if (!image || image->pixelWidth() != cellWidth || image->pixelHeight() != cellHeight) {
      return Error{"sheet cells must all be " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight)};
    }
    paintImage(surface.get(), *image, left, top);
    caption(cr.get(), cells[i].caption, left, top + cellHeight, cellWidth);
  }
  cairo_surface_flush(surface.get());
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = pixels->row(y);
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  return imaging::UIImage::withPixels(pixels);
}

}  // namespace lut
