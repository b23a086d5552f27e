/*
 * Draws equally sized images into a grid on one canvas, with a caption under each.
 * makeContactSheet takes the cell size from the first image, computes the sheet from it, then for
 * each cell calls paintImage and caption on the same Cairo context. A later cell that is missing
 * or of another size ends the work with an Error, and no partial sheet is returned.
 */
#include "ContactSheet.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "foundation/Owned.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"
#include "graphics/Surfaces.h"

namespace lut {

using foundation::Error;

namespace {

constexpr int kGap = 8;
constexpr int kCaptionHeight = 22;

struct Grey {
  double red, green, blue, alpha = 1.0;
};

// The image's pixels copied to (left, top) as they are: both it and the sheet are our pixels.
void paintImage(cairo_t* cr, const imaging::UIImage& image, int left, int top) {
  graphics::Surface source = graphics::readingSurface(image);
  // An image without a readable surface leaves its place in the background colour.
  if (!source) return;
  cairo_save(cr);
  // SOURCE replaces the sheet's pixels, alpha included, instead of blending. The save and restore
  // keep this operator away from the caption drawn next.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source.get(), left, top);
  cairo_rectangle(cr, left, top, image.pixelWidth(), image.pixelHeight());
  cairo_fill(cr);
  cairo_restore(cr);
}

void caption(cairo_t* cr, const std::string& text, int left, int top, int width) {
  cairo_set_font_options(cr, graphics::textOptions().get());
  auto owned = foundation::Owned<PangoLayout>::adopt(pango_cairo_create_layout(cr));
  PangoLayout* layout = owned.get();
  PangoFontDescription* font = pango_font_description_from_string("Sans 10");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  // Pango measures in its own units, hence PANGO_SCALE. Centring and the ellipsis both work
  // against this width.
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  graphics::setSourceColor(cr, Grey{0.92, 0.92, 0.92});
  cairo_move_to(cr, left, top + 3);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
}

}  // namespace

foundation::Result<imaging::Image> makeContactSheet(const std::vector<SheetCell>& cells, int columns) {
  if (cells.empty() || !cells.front().image || cells.front().image->isEmpty()) return Error{"no cells for the sheet"};
  const int cellWidth = cells.front().image->pixelWidth();
  const int cellHeight = cells.front().image->pixelHeight();
  // Rounds up, so a last row that is partly filled still gets its space: 5 cells in 3 columns give
  // (5 + 2) / 3 = 2 rows. `columns` must be at least 1, as it is the divisor.
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  const int width = kGap + columns * (cellWidth + kGap);
  const int height = kGap + rows * (cellHeight + kCaptionHeight + kGap);
  graphics::Canvas sheet(width, height);
  cairo_t* cr = sheet.state();
  if (!cr) return Error{"cannot make a sheet of " + std::to_string(width) + " x " + std::to_string(height)};
  graphics::setSourceColor(cr, Grey{0.11, 0.11, 0.12});
  cairo_paint(cr);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int left = kGap + static_cast<int>(i % static_cast<std::size_t>(columns)) * (cellWidth + kGap);
    const int top =
        kGap + static_cast<int>(i / static_cast<std::size_t>(columns)) * (cellHeight + kCaptionHeight + kGap);
    const auto& image = cells[i].image;
    if (!image || image->pixelWidth() != cellWidth || image->pixelHeight() != cellHeight) {
      return Error{"sheet cells must all be " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight)};
    }
    paintImage(cr, *image, left, top);
    caption(cr, cells[i].caption, left, top + cellHeight, cellWidth);
  }
  return imaging::UIImage::withPixels(sheet.share());
}

}  // namespace lut
