#pragma once
// Canvas: pixels of its own with a Cairo surface and state over them, the target both view
// toolkits draw into. share() hands the pixels to an image without a copy; drawing that goes
// on afterwards moves to a copy first, so a shared image never changes. Colours go in with
// setSourceColor (Color.h). A canvas is used by one thread at a time (banded drawing splits
// one use over the pool).
#include <cairo.h>

#include <functional>
#include <memory>

#include "foundation/Export.h"
#include "graphics/Handles.h"
#include "imaging/Image.h"

namespace graphics {

class VELORA_EXPORT Canvas {
 public:
  // What a new canvas holds before anything is drawn.
  enum class Start { clear, opaqueBlack };
  // A w x h canvas, clear or opaque black; invalid when a side is not positive, larger than
  // Cairo draws, or memory runs out.
  Canvas(int width, int height, Start start = Start::clear);
  Canvas(Canvas&&) = default;
  Canvas& operator=(Canvas&&) = default;

  bool isValid() const { return cr_ != nullptr; }
  int width() const { return pixels_ ? pixels_->width : 0; }
  int height() const { return pixels_ ? pixels_->height : 0; }

  // The state to draw with, user space = pixels until transformed. Valid until the next call
  // of any method but width and height; null for an invalid canvas or when a copy of shared
  // pixels cannot be made (the shared ones are never drawn into).
  cairo_t* state();
  // The surface `state()` draws into, on the same terms.
  cairo_surface_t* surface();
  // Lets `edit` change the pixels directly (what Cairo has drawn so far is in them); drawing
  // through the state goes on from what it leaves. False when there is nothing to edit.
  bool editPixels(const std::function<void(imaging::PixelBuffer&)>& edit);
  // Draws through `matrix` in bands on the imaging pool (see Bands.h).
  void drawInBands(const cairo_matrix_t& matrix, const std::function<void(cairo_t*)>& draw);

  // The pixels drawn so far, shared without a copy; null for an invalid canvas.
  std::shared_ptr<const imaging::PixelBuffer> share();

 private:
  // Makes the pixels the canvas's own again (a copy when shared), through the same transform.
  bool own();

  std::shared_ptr<imaging::PixelBuffer> pixels_;
  Surface surface_;
  Context cr_;
};

}  // namespace graphics
