#pragma once
// CIContext: the rendering context that evaluates Core Image recipes into bitmaps.
// Keeps no per-call state: one context may be used from any number of threads at once.
// Large renders are split over a persistent pool of worker threads shared by every context.
#include <cstddef>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "imaging/CGImage.h"
#include "imaging/CIImage.h"
#include "imaging/Image.h"

namespace imaging {

// How a context renders.
struct CIContextOptions {
  // At most this many threads (the caller's included) work on one render; 0: every worker.
  std::size_t maxThreads = 0;
};

class VELORA_EXPORT CIContext : public foundation::Object {
 public:
  using Options = CIContextOptions;

  // A context with default options.
  static std::shared_ptr<CIContext> make();
  static std::shared_ptr<CIContext> make(Options options);

  // Evaluates `image` over `rect` (Core Image coordinates, origin bottom left) into a new
  // bitmap of rect's size; the part of rect outside the image's extent is transparent.
  // Null for a null image or a rect with no whole pixel.
  CGImageRef createCGImage(const CIImageRef& image, const Rect& rect) const;

  std::string className() const override { return "CIContext"; }

  explicit CIContext(Options options = {}) : options_(options) {}  // use make()

 private:
  Options options_;
};

}  // namespace imaging
