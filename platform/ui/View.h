#pragma once
// UIView: a rectangle of the retained view tree. A view owns its backing layer (made once by
// makeLayer(), the layer class hook) and holds its subviews strongly; the subviews' layers
// are sublayers of its layer, so rendering the layer renders the hierarchy. Geometry (frame,
// bounds, centre, transform) and alpha are the layer's. Views belong to the main thread.
// Views are made with std::make_shared (they hand out shared_from_this to their subviews).
#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Layer.h"

namespace ui {

class CGContext;

// Which edges and sizes follow the superview when its size changes.
using UIViewAutoresizing = unsigned;
constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

enum class UIViewContentMode { scaleToFill = 0, scaleAspectFit = 1, scaleAspectFill = 2, center = 4 };

class VELORA_EXPORT UIView : public foundation::Object, public CALayerDelegate {
 public:
  UIView();
  ~UIView() override;
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  // The backing layer, made on first use by makeLayer().
  const std::shared_ptr<CALayer>& layer() const;

  CGRect frame() const { return layer()->frame(); }
  void setFrame(const CGRect& frame);
  CGRect bounds() const { return layer()->bounds(); }
  void setBounds(const CGRect& bounds);
  CGPoint center() const { return layer()->position(); }
  void setCenter(const CGPoint& center) { layer()->setPosition(center); }
  CGAffineTransform transform() const { return layer()->affineTransform(); }
  void setTransform(const CGAffineTransform& t) { layer()->setAffineTransform(t); }

  // Inside an animation block the change is animated (see Animation.h).
  double alpha() const { return layer()->opacity(); }
  void setAlpha(double alpha) { layer()->setOpacity(alpha); }
  std::optional<UIColor> backgroundColor() const { return layer()->backgroundColor(); }
  void setBackgroundColor(std::optional<UIColor> color) { layer()->setBackgroundColor(color); }
  bool isHidden() const { return layer()->isHidden(); }
  void setHidden(bool hidden) { layer()->setHidden(hidden); }
  bool isOpaque() const { return layer()->isOpaque(); }
  void setOpaque(bool opaque) { layer()->setOpaque(opaque); }
  bool clipsToBounds() const { return layer()->masksToBounds(); }
  void setClipsToBounds(bool on) { layer()->setMasksToBounds(on); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool on) { interaction_ = on; }
  UIViewAutoresizing autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(UIViewAutoresizing mask) { autoresizing_ = mask; }
  UIViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }

  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  void addSubview(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);

  // Lays out subviews; the base does nothing (autoresizing happens when the size changes).
  virtual void layoutSubviews() {}
  void layoutIfNeeded() { layoutSubviews(); }

  // Connects a named outlet of this view (table cells) to `view`; false when the name is not
  // one of its outlets or the view is of the wrong class.
  virtual bool connectOutlet(const std::string& name, const std::shared_ptr<UIView>& view);

  // Draws this view's hierarchy, scaled to `rect`, into the current image context; false
  // when there is none. The tree is drawn as it is now (every change is already applied).
  bool drawViewHierarchyInRect(const CGRect& rect, bool afterScreenUpdates);

  static void animateWithDuration(double duration, const std::function<void()>& animations);
  static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                  const std::function<void()>& animations, std::function<void(bool)> completion);

  std::string className() const override { return "UIView"; }

 protected:
  // The layer class of this view; called once.
  virtual std::shared_ptr<CALayer> makeLayer() const { return CALayer::layer(); }
  // The view's own content, in bounds coordinates, over its background.
  virtual void drawRect(cairo_t* cr, const CGRect& rect);
  // Makes what drawRect reads (called before each rendering, on the rendering thread);
  // `toDevice` maps bounds coordinates to the pixels being drawn.
  virtual void prepareForDrawing(const cairo_matrix_t& toDevice) { (void)toDevice; }
  // Whether drawRect covers the whole rect it is given with opaque colour, every pixel
  // wholly where the rect's edges lie on whole pixels (see CALayerDelegate); asked after
  // prepareForDrawing.
  virtual bool drawRectCoversOpaquely() const { return false; }

 private:
  void drawLayerInContext(CALayer& layer, cairo_t* cr) final;
  void layerWillDraw(CALayer&, const cairo_matrix_t& toDevice) final { prepareForDrawing(toDevice); }
  bool coversBoundsOpaquely(const CALayer&) const final { return drawRectCoversOpaquely(); }
  void resizeSubviews(CGSize oldSize);

  mutable std::shared_ptr<CALayer> layer_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::weak_ptr<UIView> superview_;
  long tag_ = 0;
  bool interaction_ = true;
  UIViewAutoresizing autoresizing_ = UIViewAutoresizingNone;
  UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
};

// Binds `view` to an outlet slot when it is of the slot's class.
template <class T>
bool bindOutlet(std::shared_ptr<T>& slot, const std::shared_ptr<UIView>& view) {
  auto typed = std::dynamic_pointer_cast<T>(view);
  if (!typed) return false;
  slot = std::move(typed);
  return true;
}
template <class T>
bool bindOutlet(std::weak_ptr<T>& slot, const std::shared_ptr<UIView>& view) {
  auto typed = std::dynamic_pointer_cast<T>(view);
  if (!typed) return false;
  slot = typed;
  return true;
}

}  // namespace ui
