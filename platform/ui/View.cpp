/*
 * Keeps the view tree and its layer tree in step, and passes size changes and drawing through
 * them. Adding, removing or raising a subview edits both the subview list and the sublayers, whose
 * shared order decides what lies on top. A size change set through setFrame or setBounds goes to
 * resizeSubviews, which may set subview frames and so carries on down the tree. For drawing, the
 * layer calls back through its delegate, the view, and ends in drawRect.
 */
#include "ui/View.h"

#include <algorithm>

#include "ui/Graphics.h"

namespace ui {

UIView::UIView() = default;

UIView::~UIView() {
  // Others may still hold the layer, so it must not keep a pointer to this view. Testing layer_
  // directly avoids making a layer here.
  if (layer_) layer_->setDelegate(nullptr);
  for (auto& sub : subviews_) sub->superview_.reset();
}

const std::shared_ptr<CALayer>& UIView::layer() const {
  if (!layer_) {
    // Made on first use rather than in the constructor, where a virtual call would not reach a
    // subclass's makeLayer().
    layer_ = makeLayer();
    layer_->setDelegate(const_cast<UIView*>(this));
  }
  return layer_;
}

void UIView::setFrame(const CGRect& frame) {
  // The old size must be read before the layer changes, since resizeSubviews works from the
  // difference.
  CGSize old{bounds().width, bounds().height};
  layer()->setFrame(frame);
  resizeSubviews(old);
}

void UIView::setBounds(const CGRect& b) {
  CGSize old{bounds().width, bounds().height};
  layer()->setBounds(b);
  resizeSubviews(old);
}

// For example, a width going from 200 to 230 with a subview at x 50, width 50, leaves an old right
// margin of 100. If width and right margin are flexible, the 30 is split 50 to 100: the width
// becomes 60 and the margin 120.
void UIView::resizeSubviews(CGSize oldSize) {
  CGRect now = bounds();
  double dw = now.width - oldSize.width, dh = now.height - oldSize.height;
  if (dw == 0 && dh == 0) return;
  // Share the change between the flexible parts of each axis in proportion to their sizes.
  auto spread = [](double change, bool flexLead, bool flexSize, bool flexTrail, double lead, double size, double trail,
                   double& outLead, double& outSize) {
    double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    int parts = int(flexLead) + int(flexSize) + int(flexTrail);
    outLead = lead;
    outSize = size;
    if (parts == 0) return;
    auto share = [&](bool flex, double amount) {
      if (!flex) return 0.0;
      // When the flexible parts add up to nothing there are no proportions to follow, so they
      // share equally: a change of 30 over two parts gives 15 each.
      return total > 0 ? change * amount / total : change / parts;
    };
    outLead = lead + share(flexLead, lead);
    outSize = size + share(flexSize, size);
  };
  for (auto& sub : subviews_) {
    UIViewAutoresizing m = sub->autoresizing_;
    if (m == UIViewAutoresizingNone) continue;
    CGRect f = sub->frame();
    CGRect g = f;
    spread(dw, m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
           m & UIViewAutoresizingFlexibleRightMargin, f.x, f.width, oldSize.width - f.x - f.width, g.x, g.width);
    spread(dh, m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
           m & UIViewAutoresizingFlexibleBottomMargin, f.y, f.height, oldSize.height - f.y - f.height, g.y, g.height);
    if (!(g == f)) sub->setFrame(g);
  }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this) return;
  // Detaching first keeps a view under one parent; adding a view again moves it to the top.
  view->removeFromSuperview();
  subviews_.push_back(view);
  // shared_from_this() needs a shared_ptr owner, so subviews cannot be added in a view's own
  // constructor.
  view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  layer()->addSublayer(view->layer());
}

void UIView::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  layer()->removeFromSuperlayer();
  if (!parent) return;
  auto& list = parent->subviews_;
  // This may release the last reference to this view, so it comes last and no member is read
  // afterwards.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& v) { return v.get() == this; }), list.end());
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  if (!view || view->superview().get() != this) return;
  // The argument may refer to an element of subviews_ itself, which the erase would change; the
  // copy also keeps the view alive.
  auto keep = view;
  auto& list = subviews_;
  list.erase(std::remove(list.begin(), list.end(), view), list.end());
  list.push_back(keep);
  layer()->addSublayer(keep->layer());  // moves it to the top of the sublayers
}

bool UIView::connectOutlet(const std::string&, const std::shared_ptr<UIView>&) { return false; }

void UIView::drawRect(cairo_t*, const CGRect&) {}

void UIView::drawLayerInContext(CALayer&, cairo_t* cr) { drawRect(cr, bounds()); }

bool UIView::drawViewHierarchyInRect(const CGRect& rect, bool) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return false;
  cairo_t* cr = context->drawingState();
  if (!cr) return false;
  CGRect b = bounds();
  cairo_save(cr);
  cairo_translate(cr, rect.x, rect.y);
  // Bounds of 100 by 50 drawn into 200 by 100 scale by 2. Empty bounds skip the scaling, which
  // would divide by zero.
  if (b.width > 0 && b.height > 0) cairo_scale(cr, rect.width / b.width, rect.height / b.height);
  layer()->renderInContext(*context);
  cairo_restore(cr);
  return true;
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations) {
  runAnimationBlock(duration, 0, UIViewAnimationOptionCurveEaseInOut, animations, nullptr);
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
  runAnimationBlock(duration, delay, options, animations, std::move(completion));
}

}  // namespace ui
