#pragma once
// CALayer: the retained drawing tree under the views. A layer has its geometry (bounds,
// position of its centre in the superlayer, an affine transform about that centre), its look
// (background, corner radius, opacity, masking) and sublayers drawn in order over it. Content
// of its own comes from drawInContext (subclasses) or its delegate (the view that owns it).
// Opacity changes made inside an animation block are animated: the model value changes at
// once, the presentation value follows on the process clock (see Animation.h).
// Layers belong to the main thread: create, change and draw them there (rendering for an
// image of a view may also run on the main thread only).
#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {

class CALayer;
class CGContext;

// Who draws a layer's own content: the owning view.
class VELORA_EXPORT CALayerDelegate {
 public:
  virtual ~CALayerDelegate() = default;
  // Draws into `cr`, which is set up in the layer's bounds coordinates. May run on several
  // threads at once for one rendering (in bands); layerWillDraw runs first, on the
  // rendering thread, so that caches are made there and drawing only reads them.
  virtual void drawLayerInContext(CALayer& layer, cairo_t* cr) = 0;
  // `toDevice` maps the layer's bounds coordinates to the context's pixels.
  virtual void layerWillDraw(CALayer&, const cairo_matrix_t& toDevice) { (void)toDevice; }
  // Whether what drawLayerInContext draws covers the layer's bounds with opaque colour, every
  // pixel wholly, wherever the bounds lie on whole pixels (an opaque picture filling them).
  // Asked after layerWillDraw, on the rendering thread.
  virtual bool coversBoundsOpaquely(const CALayer&) const { return false; }
};

// Animation curves (the option bits of UIView animations).
enum class AnimationCurve { easeInOut = 0, easeIn = 1, easeOut = 2, linear = 3 };

struct OpacityAnimation {
  double from = 1;
  double to = 1;
  double beginSeconds = 0;  // on foundation::Clock, seconds since 1970
  double duration = 0;
  AnimationCurve curve = AnimationCurve::easeInOut;
};

class VELORA_EXPORT CALayer : public foundation::Object {
 public:
  CALayer() = default;
  ~CALayer() override;
  static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }

  // The frame is the bounding box of the transformed bounds in the superlayer. Setting it
  // with a transform in place picks the bounds size whose transformed box is that frame.
  CGRect frame() const;
  void setFrame(const CGRect& frame);
  CGRect bounds() const { return bounds_; }
  void setBounds(const CGRect& bounds);
  CGPoint position() const { return position_; }
  void setPosition(const CGPoint& position) { position_ = position; }
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const CGAffineTransform& transform) { transform_ = transform; }

  // Model opacity; inside an animation block the change is animated.
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  // The opacity drawn now: the model value, or where a running animation has got to.
  double presentationOpacity() const;
  const std::optional<OpacityAnimation>& opacityAnimation() const { return animation_; }
  void removeAllAnimations() { animation_.reset(); }

  std::optional<UIColor> backgroundColor() const { return background_; }
  void setBackgroundColor(std::optional<UIColor> color) { background_ = color; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool on) { masksToBounds_ = on; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }

  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
  void addSublayer(const std::shared_ptr<CALayer>& layer);
  void insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, std::size_t index);
  void removeFromSuperlayer();

  // The owning view; not owned. The view clears it when it goes away.
  void setDelegate(CALayerDelegate* delegate) { delegate_ = delegate; }
  CALayerDelegate* delegate() const { return delegate_; }

  // Draws this layer and its sublayers into `context` in this layer's own coordinate space
  // (its bounds at the context's origin), ignoring its own position and transform.
  void renderInContext(CGContext& context) const;
  // Draws this layer and its sublayers into `cr`, which is in the superlayer's coordinates.
  void renderInSuperlayer(cairo_t* cr) const;

  std::string className() const override { return "CALayer"; }

 protected:
  // Content of the layer itself, in bounds coordinates, over the background. May run on
  // several threads at once for one rendering; willRender runs before, on the rendering
  // thread, for what the drawing should read (the same for every band).
  virtual void drawInContext(cairo_t* cr) const;
  virtual void willRender() const {}

 private:
  void renderContent(cairo_t* cr) const;
  // Whether a sublayer drawn over this layer's background (drawn through `cr`, in bounds
  // coordinates) hides every pixel of it: the background need not be drawn.
  bool backgroundHidden(cairo_t* cr) const;
  void prepareTree(cairo_t* scratch) const;
  // prepareTree for a rendering as the root through `matrix`.
  void prepareTreeFor(const cairo_matrix_t& matrix) const;

  CGRect bounds_{};
  CGPoint position_{};
  CGAffineTransform transform_{};
  double opacity_ = 1;
  std::optional<OpacityAnimation> animation_;
  std::optional<UIColor> background_;
  double cornerRadius_ = 0;
  bool masksToBounds_ = false;
  bool hidden_ = false;
  bool opaque_ = false;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::weak_ptr<CALayer> superlayer_;
  CALayerDelegate* delegate_ = nullptr;
};

// A rendering split at one layer, for a host that shows that layer's content by itself (a
// camera's frame as a texture of its own) and the rest of the tree over and under it:
//  - below: what is drawn before `at` in drawing order; `at`, its sublayers and everything
//    drawn after them are left out;
//  - above: what is drawn after `at`'s sublayers; everything drawn before it, `at` and its
//    sublayers are left out (its superlayers' clips and transforms still apply).
// Drawn over each other, below, `at` alone and above give the whole tree, when the
// superlayers of `at` are opaque groups (opacity 1, which the host checks). While a split
// lives, every rendering on every thread is split so: make one around a rendering on the main
// thread, and keep it until the rendering has returned.
class VELORA_EXPORT RenderSplit {
 public:
  enum class Part { below, above };
  RenderSplit(const CALayer* at, Part part);
  ~RenderSplit();
  RenderSplit(const RenderSplit&) = delete;
  RenderSplit& operator=(const RenderSplit&) = delete;
};

// A rounded-rectangle path in `cr` (plain rectangle for radius 0).
VELORA_EXPORT void addRoundedRect(cairo_t* cr, const CGRect& rect, double radius);

}  // namespace ui
