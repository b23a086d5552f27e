#include "ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "foundation/Clock.h"
#include "graphics/Handles.h"
#include "ui/Animation.h"
#include "ui/ContextDrawing.h"
#include "ui/Graphics.h"

namespace ui {
namespace {
// The split of the rendering under way (RenderSplit); set and cleared on the main thread
// around a rendering, read by the threads that draw its bands.
const CALayer* gSplitAt = nullptr;
RenderSplit::Part gSplitPart = RenderSplit::Part::below;
// Whether this thread's traversal has passed the split layer; reset as each traversal starts.
thread_local bool tPassedSplit = false;
}  // namespace

RenderSplit::RenderSplit(const CALayer* at, Part part) {
  gSplitAt = at;
  gSplitPart = part;
}
RenderSplit::~RenderSplit() { gSplitAt = nullptr; }

CALayer::~CALayer() {
  for (auto& sub : sublayers_) sub->superlayer_.reset();
}

// The upright box around the transformed bounds. A quarter turn (a = d = 0, b = 1, c = -1) makes
// 100 x 40 into 40 x 100; with the position at (50, 20) the frame starts at (30, -30).
CGRect CALayer::frame() const {
  double w = bounds_.width, h = bounds_.height;
  double fw = std::abs(transform_.a) * w + std::abs(transform_.c) * h;
  double fh = std::abs(transform_.b) * w + std::abs(transform_.d) * h;
  // Rotations by quarter turns give sines and cosines a rounding error away from 0 and 1;
  // drop it so that such frames read back the sizes that were set.
  auto tidy = [](double v) { return std::abs(v - std::round(v)) < 1e-9 ? std::round(v) : v; };
  if (!transform_.isIdentity()) {
    fw = tidy(fw);
    fh = tidy(fh);
  }
  return CGRect{position_.x - fw / 2 + transform_.tx, position_.y - fh / 2 + transform_.ty, fw, fh};
}

void CALayer::setFrame(const CGRect& frame) {
  double w = frame.width, h = frame.height;
  if (!transform_.isIdentity()) {
    // Solve |a| w' + |c| h' = w, |b| w' + |d| h' = h for the bounds size (w', h').
    double a = std::abs(transform_.a), b = std::abs(transform_.b), c = std::abs(transform_.c),
           d = std::abs(transform_.d);
    double det = a * d - b * c;
    // Near zero there is no single solution, as with a turn by 45 degrees, where all four values
    // are equal; the frame's size is then taken as it is. For a quarter turn det is -1, and a
    // frame of 40 x 100 gives back bounds of 100 x 40.
    if (std::abs(det) > 1e-9) {
      double bw = (d * frame.width - c * frame.height) / det;
      double bh = (a * frame.height - b * frame.width) / det;
      w = std::abs(bw) < 1e-9 ? 0 : bw;
      h = std::abs(bh) < 1e-9 ? 0 : bh;
    }
  }
  setBounds(CGRect{bounds_.x, bounds_.y, w, h});
  position_ = CGPoint{frame.x + frame.width / 2 - transform_.tx, frame.y + frame.height / 2 - transform_.ty};
}

void CALayer::setBounds(const CGRect& bounds) { bounds_ = bounds; }

void CALayer::setOpacity(double opacity) {
  // Inside a transaction the change is recorded as an animation, which affects only what
  // presentationOpacity() reports. Outside one, a running animation is dropped and the new value
  // shows at once.
  if (const AnimationTransaction* t = AnimationTransaction::current()) {
    OpacityAnimation animation;
    animation.from = opacity_;
    animation.to = opacity;
    animation.beginSeconds = t->startSeconds + t->delay;
    animation.duration = t->duration;
    animation.curve = t->curve;
    animation_ = animation;
  } else {
    animation_.reset();
  }
  opacity_ = opacity;
}

double CALayer::presentationOpacity() const {
  if (!animation_) return opacity_;
  double now = foundation::Clock::now().secondsSince1970;
  const OpacityAnimation& a = *animation_;
  // During the delay the old value still shows. The next test also keeps a duration of 0 away from
  // the division; a finished animation stays in place and reports its end value.
  if (now < a.beginSeconds) return a.from;
  if (a.duration <= 0 || now >= a.beginSeconds + a.duration) return a.to;
  double p = curveProgress(a.curve, (now - a.beginSeconds) / a.duration);
  return a.from + (a.to - a.from) * p;
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayerAtIndex(layer, sublayers_.size()); }

void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  // Throws when no shared_ptr owns this layer, so it comes before the other layer is taken from
  // its parent.
  auto self = std::static_pointer_cast<CALayer>(shared_from_this());
  layer->removeFromSuperlayer();
  // Clamped after the removal, which may have shortened this very list: moving the first of three
  // sublayers to index 3 leaves two, and the index becomes 2.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
  layer->superlayer_ = self;
}

void CALayer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto& list = parent->sublayers_;
  // The list may hold the last reference to this layer, so the erase comes last and no member is
  // used after it.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& l) { return l.get() == this; }), list.end());
}

void addRoundedRect(cairo_t* cr, const CGRect& r, double radius) {
  // At most half the shorter side: radius 30 on 100 x 40 becomes 20, and the ends are half
  // circles.
  radius = std::min({radius, r.width / 2, r.height / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  const double pi = 3.14159265358979323846;
  // Without a new sub-path, the first arc would be joined by a line to the current point. The
  // lines between the corners come from cairo_arc in just that way.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.x + r.width - radius, r.y + radius, radius, -pi / 2, 0);
  cairo_arc(cr, r.x + r.width - radius, r.y + r.height - radius, radius, 0, pi / 2);
  cairo_arc(cr, r.x + radius, r.y + r.height - radius, radius, pi / 2, pi);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void CALayer::drawInContext(cairo_t*) const {}

void CALayer::renderContent(cairo_t* cr) const {
  double alpha = presentationOpacity();
  if (hidden_ || alpha <= 0) return;
  // Split: below stops at the split layer; above draws nothing of its own until past it.
  bool ownContent = true;
  if (gSplitAt) {
    if (this == gSplitAt) {
      tPassedSplit = true;
      return;
    }
    if (tPassedSplit && gSplitPart == RenderSplit::Part::below) return;
    ownContent = tPassedSplit || gSplitPart == RenderSplit::Part::below;
  }
  bool group = alpha < 1;
  if (group) cairo_push_group(cr);
  cairo_save(cr);
  if (masksToBounds_) {
    addRoundedRect(cr, bounds_, cornerRadius_);
    cairo_clip(cr);
  }
  if (ownContent && background_ && !background_->isClear() && !backgroundHidden(cr)) {
    setSourceColor(cr, *background_);
    addRoundedRect(cr, bounds_, cornerRadius_);
    cairo_fill(cr);
  }
  if (ownContent) {
    cairo_save(cr);
    drawInContext(cr);
    if (delegate_) delegate_->drawLayerInContext(const_cast<CALayer&>(*this), cr);
    cairo_restore(cr);
  }
  for (const auto& sub : sublayers_) sub->renderInSuperlayer(cr);
  cairo_restore(cr);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
}

bool CALayer::backgroundHidden(cairo_t* cr) const {
  if (gSplitAt) return false;  // a split draws parts of the tree: keep to plain drawing
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0) return false;
  // Edges closer to a whole pixel than this are on it: Cairo keeps coordinates in 1/256ths.
  auto onPixel = [](double v) { return std::abs(v - std::round(v)) < 1.0 / 512; };
  for (const auto& sub : sublayers_) {
    if (sub->hidden_ || sub->presentationOpacity() < 1 || !sub->transform_.isIdentity()) continue;
    const bool opaqueBackground = sub->background_ && sub->background_->alpha >= 1 && sub->cornerRadius_ <= 0;
    if (!opaqueBackground && !(sub->delegate_ && sub->delegate_->coversBoundsOpaquely(*sub))) continue;
    // The sublayer's frame, here and on the context's pixels, must hold all of the background.
    const CGRect f = sub->frame();
    if (f.x > bounds_.x || f.y > bounds_.y || f.x + f.width < bounds_.x + bounds_.width ||
        f.y + f.height < bounds_.y + bounds_.height)
      continue;
    double x0 = f.x, y0 = f.y, x1 = f.x + f.width, y1 = f.y + f.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (onPixel(x0) && onPixel(y0) && onPixel(x1) && onPixel(y1)) return true;
  }
  return false;
}

void CALayer::renderInSuperlayer(cairo_t* cr) const {
  if (hidden_) return;
  cairo_save(cr);
  cairo_translate(cr, position_.x + transform_.tx, position_.y + transform_.ty);
  cairo_matrix_t m;
  cairo_matrix_init(&m, transform_.a, transform_.b, transform_.c, transform_.d, 0, 0);
  cairo_transform(cr, &m);
  // Puts the centre of the bounds on the position, so the transform turns and scales around it.
  // The bounds origin moves the content the other way: y = 50 shifts it up by 50.
  cairo_translate(cr, -bounds_.width / 2 - bounds_.x, -bounds_.height / 2 - bounds_.y);
  renderContent(cr);
  cairo_restore(cr);
}

// Walks the tree as rendering will (same transforms on `scratch`), so each delegate learns
// where its layer lands in the context's pixels.
void CALayer::prepareTree(cairo_t* scratch) const {
  if (hidden_) return;
  willRender();
  cairo_matrix_t toDevice;
  cairo_get_matrix(scratch, &toDevice);
  if (delegate_) delegate_->layerWillDraw(const_cast<CALayer&>(*this), toDevice);
  for (const auto& sub : sublayers_) {
    if (sub->hidden_) continue;
    cairo_save(scratch);
    cairo_translate(scratch, sub->position_.x + sub->transform_.tx, sub->position_.y + sub->transform_.ty);
    cairo_matrix_t m;
    cairo_matrix_init(&m, sub->transform_.a, sub->transform_.b, sub->transform_.c, sub->transform_.d, 0, 0);
    cairo_transform(scratch, &m);
    cairo_translate(scratch, -sub->bounds_.width / 2 - sub->bounds_.x, -sub->bounds_.height / 2 - sub->bounds_.y);
    sub->prepareTree(scratch);
    cairo_restore(scratch);
  }
}

void CALayer::prepareTreeFor(const cairo_matrix_t& matrix) const {
  // Nothing is drawn here; one pixel is enough for a context that keeps track of matrices. If it
  // cannot be made, the preparation is left out and painting still follows.
  graphics::Surface scratchSurface = graphics::makeImageSurface(CAIRO_FORMAT_A8, 1, 1);
  graphics::Context scratch = scratchSurface ? graphics::makeContext(scratchSurface.get()) : nullptr;
  if (!scratch) return;
  cairo_set_matrix(scratch.get(), &matrix);
  cairo_translate(scratch.get(), -bounds_.x, -bounds_.y);
  prepareTree(scratch.get());
}

void CALayer::renderInContext(CGContext& context) const {
  cairo_t* cr = context.drawingState();
  if (!cr) return;
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  prepareTreeFor(matrix);
  // Large contexts without a clip are drawn in horizontal bands on several threads: each
  // band has its own state with the same transform, so the result is the one a single pass
  // gives. Under a clip of one's own, one pass through the context's state honours it.
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  const bool unclipped = std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= context.pixelWidth() &&
                         std::max(y1, y2) >= context.pixelHeight();
  if (unclipped) {
    context.drawing_->canvas.drawInBands(matrix, [&](cairo_t* band) {
      tPassedSplit = false;
      cairo_translate(band, -bounds_.x, -bounds_.y);
      renderContent(band);
    });
    return;
  }
  cairo_save(cr);
  tPassedSplit = false;
  cairo_translate(cr, -bounds_.x, -bounds_.y);
  renderContent(cr);
  cairo_restore(cr);
}

}  // namespace ui
