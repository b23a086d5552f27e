/*
 * Runs the extension's view inside a GTK widget: pointer events go in as touches and scrolling,
 * and drawings of the view come out as textures. The widget's frame clock paces the work: tick()
 * compares style, size, camera problems, orientation, scale and attachment count with the values
 * last seen, passes changes on, and draws if needed. Input that changes the view sets dirty_ and
 * leaves the drawing to the next tick. A camera preview that can be cut out becomes a texture of
 * its own, so a new camera frame need not redraw the view. Until present() has made a presenter,
 * tick() does nothing.
 */
#include "ExtensionArea.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "capture/CameraFeed.h"
#include "capture/CaptureDevice.h"
#include "capture/VideoPreviewLayer.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "gtk/Rect.h"
#include "gtk/Texture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Control.h"
#include "ui/Device.h"
#include "ui/Graphics.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/ViewSearch.h"

namespace velora_messages {
namespace {
using messages::MSMessagesAppPresentationStyle;

// A camera without a frame counter (a generated scene) is drawn at this rate.
constexpr std::int64_t kSceneFrameMicroseconds = 33'333;
// A wheel's notch, in points.
constexpr double kWheelStep = 40;

// What keeps the picture moving: an opacity animation under way, a spinner, a camera.
struct Motion {
  bool animating = false;
  bool camera = false;
};

// Walks the visible layers and only ever raises the flags, so one Motion gathers the whole tree. A
// hidden layer ends the walk for its sublayers too, since nothing below it is seen.
void findMotion(const ui::CALayer& layer, double now, Motion& motion) {
  if (layer.isHidden()) return;
  if (const auto& a = layer.opacityAnimation(); a && now < a->beginSeconds + a->duration) motion.animating = true;
  if (auto* preview = dynamic_cast<const capture::AVCaptureVideoPreviewLayer*>(&layer))
    if (preview->session() && preview->session()->isRunning()) motion.camera = true;
  if (auto* view = dynamic_cast<const ui::UIActivityIndicatorView*>(layer.delegate()))
    if (view->isAnimating()) motion.animating = true;
  for (const auto& sub : layer.sublayers()) findMotion(*sub, now, motion);
}

// The view's bounds as a box in the root's coordinates (what a person sees of it).
nlohmann::json boxInRoot(const ui::UIView& view) {
  ui::CGRect b = view.bounds();
  // The box starts inside out, so the first corner sets all four sides. All corners are converted
  // because a turned view has other extremes: a 100 by 40 view turned a quarter gives a box 40
  // wide and 100 high.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (ui::CGPoint corner : {ui::CGPoint{b.x, b.y}, ui::CGPoint{b.x + b.width, b.y}, ui::CGPoint{b.x, b.y + b.height},
                             ui::CGPoint{b.x + b.width, b.y + b.height}}) {
    ui::CGPoint p = ui::TouchTracker::convertToRoot(corner, view);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

constexpr const char* kShutterAction = "myButtonScattaACTION:";
}  // namespace

// touches_ reads the view through the member controller_, as the parameter has been moved from;
// controller_ must therefore be declared before touches_.
ExtensionArea::ExtensionArea(GtkWidget* picture, GtkWidget* window,
                             std::shared_ptr<messages::MSMessagesAppViewController> controller)
    : picture_(picture), window_(window), controller_(std::move(controller)), touches_(controller_->view()) {
  GtkWidget* widget = picture_;
  GtkGesture* drag = gtk_gesture_drag_new();
  g_signal_connect(drag, "drag-begin", G_CALLBACK(&ExtensionArea::onDragBegin), this);
  g_signal_connect(drag, "drag-update", G_CALLBACK(&ExtensionArea::onDragUpdate), this);
  g_signal_connect(drag, "drag-end", G_CALLBACK(&ExtensionArea::onDragEnd), this);
  g_signal_connect(drag, "cancel", G_CALLBACK(&ExtensionArea::onDragCancel), this);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(&ExtensionArea::onMotion), this);
  gtk_widget_add_controller(widget, motion);
  GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  g_signal_connect(scroll, "scroll", G_CALLBACK(&ExtensionArea::onScroll), this);
  gtk_widget_add_controller(widget, scroll);

  tickID_ = gtk_widget_add_tick_callback(widget, &ExtensionArea::onTick, this, nullptr);
}

void ExtensionArea::onDragBegin(GtkGestureDrag*, double x, double y, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
  // GTK reports later drag positions as offsets from this point: a start of (10, 20) with an
  // offset of (5, -3) is a touch at (15, 17).
  area->dragStart_ = ui::CGPoint{x, y};
  area->touches_.touchBegan(area->dragStart_);
  area->dirty_ = true;
}

void ExtensionArea::onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
  area->touches_.touchMoved(ui::CGPoint{area->dragStart_.x + dx, area->dragStart_.y + dy});
  area->dirty_ = true;
}

void ExtensionArea::onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
  area->touches_.touchEnded(ui::CGPoint{area->dragStart_.x + dx, area->dragStart_.y + dy});
  area->dirty_ = true;
}

void ExtensionArea::onDragCancel(GtkGesture*, GdkEventSequence*, gpointer self) {
  static_cast<ExtensionArea*>(self)->touches_.touchCancelled();
}

void ExtensionArea::onMotion(GtkEventControllerMotion*, double x, double y, gpointer self) {
  // The scroll handler is given no position, so the last pointer position is kept for it.
  static_cast<ExtensionArea*>(self)->pointer_ = ui::CGPoint{x, y};
}

gboolean ExtensionArea::onScroll(GtkEventControllerScroll* scroll, double dx, double dy, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
  // A wheel counts notches; a touchpad counts pixels, which are points here.
  double step = gtk_event_controller_scroll_get_unit(scroll) == GDK_SCROLL_UNIT_WHEEL ? kWheelStep : 1;
  area->touches_.scroll(area->pointer_, dx * step, dy * step);
  area->dirty_ = true;
  return TRUE;
}

ExtensionArea::~ExtensionArea() {
  // The callback holds this object's address, so it has to go before the object does; picture_
  // must still exist at this point.
  gtk_widget_remove_tick_callback(picture_, tickID_);
  if (presenter_) presenter_->dismiss();
}

void ExtensionArea::present(std::shared_ptr<messages::MSConversation> conversation,
                            MSMessagesAppPresentationStyle style) {
  // The old presenter is dismissed and destroyed before the new one is made, because both drive
  // the same controller.
  if (presenter_) presenter_->dismiss();
  presenter_.reset();
  conversation_ = std::move(conversation);
  presenter_ = std::make_unique<messages::MessagesPresenter>(controller_, conversation_);
  // Before the first layout the size is unknown; the first tick with a real size then sets it and
  // presents again.
  if (width_ > 0 && height_ > 0) presenter_->setSize(style, ui::CGSize{double(width_), double(height_)});
  presenter_->present(style);
  // Recording style and count here keeps the next tick from taking this presentation for a change
  // and calling onChange_.
  shownStyle_ = style;
  attachments_ = conversation_->attachments().size();
  dirty_ = true;
}

bool ExtensionArea::shoot() {
  if (!presenter_) return false;
  auto shutter = ui::findControlWithAction(controller_->view(), kShutterAction);
  // Stands in for a finger lifted inside the shutter, so it refuses where a finger could not
  // press: no such control, a hidden one or one that takes no touches.
  if (!shutter || shutter->isHidden() || !shutter->isUserInteractionEnabled()) return false;
  shutter->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  dirty_ = true;
  return true;
}

MSMessagesAppPresentationStyle ExtensionArea::style() const { return controller_->presentationStyle(); }

gboolean ExtensionArea::onTick(GtkWidget*, GdkFrameClock*, gpointer self) {
  static_cast<ExtensionArea*>(self)->tick();
  return G_SOURCE_CONTINUE;
}

void ExtensionArea::tick() {
  if (!presenter_) return;
  bool changed = false;

  // The area's size is the extension's; the window's shape its orientation.
  GtkWidget* widget = picture_;
  int w = gtk_widget_get_width(widget), h = gtk_widget_get_height(widget);
  int scale = gtk_widget_get_scale_factor(widget);
  // The extension's own request for a style has been carried out by the presenter already.
  auto style = controller_->presentationStyle();
  bool relaid = false;
  if (style != shownStyle_) {
    shownStyle_ = style;
    changed = relaid = true;
  }
  // The presenter is given the new size before it presents again, as in present(). A widget not
  // yet laid out measures 0 and is passed over, which leaves the old size in place.
  if (w > 0 && h > 0 && (w != width_ || h != height_)) {
    width_ = w;
    height_ = h;
    presenter_->setSize(style, ui::CGSize{double(w), double(h)});
    presenter_->present(style);
    relaid = true;
  }
  if (auto problems = capture::cameraProblemCount(); problems != cameraProblems_) {
    // Stored before the callback runs, so that a problem is told once. If several arrived since
    // the last tick, only the newest is passed on.
    cameraProblems_ = problems;
    if (onCameraProblem_) onCameraProblem_(capture::cameraProblems().back());
  }
  if (relaid) dirty_ = true;
  // reportLayout_ asks for one report and is cleared when read. After a relayout the right side is
  // not evaluated, so a pending request stays set and is written on a later tick.
  if (relaid || std::exchange(reportLayout_, false)) writeLayoutReport();
  long orientation = gtk_widget_get_width(window_) > gtk_widget_get_height(window_) ? 3 : 1;
  if (orientation != orientation_) {
    orientation_ = orientation;
    presenter_->rotate(orientation);
    dirty_ = true;
  }
  if (scale != scale_) {
    scale_ = scale;
    dirty_ = true;
  }
  if (auto count = conversation_->attachments().size(); count != attachments_) {
    attachments_ = count;
    changed = true;
  }
  if (needsDrawing()) draw();
  // Called last, so the callback finds size, style and attachment count already up to date.
  if (changed && onChange_) onChange_();
}

bool ExtensionArea::needsDrawing() const {
  if (width_ <= 0 || height_ <= 0) return false;
  if (dirty_ || capture::picturesDelivered() != pictures_) return true;
  Motion motion;
  findMotion(*controller_->view()->layer(), foundation::Clock::now().secondsSince1970, motion);
  if (motion.animating) return true;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(picture_);
  // At 60 ticks a second, a running camera that delivers no new pictures is drawn on every second
  // tick: 16,667 microseconds after the last drawing is too early, 33,334 is enough. An animation,
  // decided above, does not wait.
  return motion.camera && clock && gdk_frame_clock_get_frame_time(clock) - lastDrawn_ >= kSceneFrameMicroseconds;
}

// The extension's view, or a part of it (split at the preview), at the monitor's scale.
imaging::Image ExtensionArea::render(const ui::CALayer* splitAt, ui::RenderSplit::Part part) const {
  const auto& root = controller_->view();
  ui::CGRect b = root->bounds();
  // The lower part, like the whole view, is opaque on white. The part above the preview stays
  // transparent where nothing is drawn, so the camera picture can show through it.
  const bool whole = !splitAt || part == ui::RenderSplit::Part::below;
  std::optional<ui::RenderSplit> split;
  if (splitAt) split.emplace(splitAt, part);
  ui::UIGraphicsBeginImageContextWithOptions(ui::CGSize{b.width, b.height}, whole, scale_);
  if (ui::CGContext* context = ui::UIGraphicsGetCurrentContext()) {
    if (whole) context->fill(ui::UIColor::whiteColor());
    root->layer()->renderInContext(*context);
  }
  imaging::Image image = ui::UIGraphicsGetImageFromCurrentImageContext();
  ui::UIGraphicsEndImageContext();
  return image;
}

std::optional<ExtensionArea::Preview> ExtensionArea::findPreview() const {
  const ui::CALayer* root = controller_->view()->layer().get();
  std::function<const capture::AVCaptureVideoPreviewLayer*(const ui::CALayer&)> find =
      [&](const ui::CALayer& layer) -> const capture::AVCaptureVideoPreviewLayer* {
    if (layer.isHidden()) return nullptr;
    if (auto* preview = dynamic_cast<const capture::AVCaptureVideoPreviewLayer*>(&layer)) return preview;
    for (const auto& sub : layer.sublayers())
      if (auto* found = find(*sub)) return found;
    return nullptr;
  };
  const capture::AVCaptureVideoPreviewLayer* preview = find(*root);
  if (!preview || !preview->session()) return std::nullopt;
  // Its bounds in the root's coordinates, through translations only; a turn, a scale, a
  // rounded clip or a see-through superlayer is drawn by the whole view instead.
  ui::CGRect b = preview->bounds();
  double x0 = 0, y0 = 0, x1 = b.width, y1 = b.height;  // in the layer's bounds, from its origin
  double dx = 0, dy = 0;
  // dx and dy turn a point of the preview into a point of the current layer, and each clipping
  // superlayer narrows x0 to y1. Take a 300 by 400 preview with its centre at (150, 220) in a
  // clipping root of 300 by 380, both with bounds from 0: dy becomes 220 - 200 = 20, y1 becomes
  // 380 - 20 = 360, so the visible box is 300 by 360 at (0, 20).
  for (const ui::CALayer* layer = preview; layer; layer = layer->superlayer().get()) {
    auto t = layer->affineTransform();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1 || layer->presentationOpacity() < 1) return std::nullopt;
    ui::CGRect lb = layer->bounds();
    if (layer->masksToBounds() && layer != preview) {
      if (layer->cornerRadius() > 0) return std::nullopt;
      x0 = std::max(x0, lb.x - dx);
      y0 = std::max(y0, lb.y - dy);
      x1 = std::min(x1, lb.x + lb.width - dx);
      y1 = std::min(y1, lb.y + lb.height - dy);
    }
    if (layer == root) {
      dx -= lb.x;
      dy -= lb.y;
      break;
    }
    // A point of its bounds in its superlayer's coordinates.
    dx += layer->position().x + t.tx - lb.width / 2 - lb.x;
    dy += layer->position().y + t.ty - lb.height / 2 - lb.y;
    if (!layer->superlayer()) return std::nullopt;  // not under the root
  }
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  Preview found;
  found.layer = preview;
  found.bounds = velora_gtk::rect(float(b.x + dx), float(b.y + dy), float(b.width), float(b.height));
  found.visible = velora_gtk::rect(float(x0 + b.x + dx), float(y0 + b.y + dy), float(x1 - x0), float(y1 - y0));
  return found;
}

// The camera's picture and where it goes in the preview, as the preview layer draws it.
velora_gtk::Owned<GdkTexture> ExtensionArea::previewFrame(const Preview& preview, graphene_rect_t& box) const {
  imaging::Image frame = preview.layer->session()->previewFrame();
  if (!frame || frame->isEmpty()) return {};
  const double fw = frame->pixelWidth(), fh = frame->pixelHeight();
  const graphene_rect_t& b = preview.bounds;
  const std::string& gravity = preview.layer->videoGravity();
  double w = b.size.width, h = b.size.height;
  // Plain resize stretches the frame to the bounds. For a 640 by 480 frame in 300 by 400, fill
  // takes the larger scale 400/480 and gives 533.3 by 400, reaching 116.7 beyond the bounds on the
  // left and right; the other gravities take 300/640 and give 300 by 225, with 87.5 free above and
  // below.
  if (gravity != capture::AVLayerVideoGravityResize) {
    double scale =
        gravity == capture::AVLayerVideoGravityResizeAspectFill ? std::max(w / fw, h / fh) : std::min(w / fw, h / fh);
    w = fw * scale;
    h = fh * scale;
  }
  box = velora_gtk::rect(float(b.origin.x + (b.size.width - w) / 2), float(b.origin.y + (b.size.height - h) / 2),
                         float(w), float(h));
  return velora_gtk::textureOf(*frame);
}

void ExtensionArea::draw() {
  // Only a new camera frame since the last drawing: the frame alone is replaced.
  const bool frameOnly = !dirty_ && preview_ && capture::picturesDelivered() != pictures_ && !animating();
  // frameOnly had to be worked out first, since these two lines overwrite what it compares.
  dirty_ = false;
  pictures_ = capture::picturesDelivered();
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(picture_)) lastDrawn_ = gdk_frame_clock_get_frame_time(clock);
  if (frameOnly) {
    graphene_rect_t box{};
    auto frame = previewFrame(*preview_, box);
    setExtensionFrame(picture_, std::move(frame), box);
    return;
  }
  ui::UIScreen::mainScreen().setScale(scale_);
  // Looked for again on each full drawing, and reused by the frame-only path until the next one.
  preview_ = findPreview();
  ExtensionPicture picture;
  if (!preview_) {
    imaging::Image whole = render(nullptr, ui::RenderSplit::Part::below);
    if (!whole || whole->isEmpty()) return;
    picture.below = velora_gtk::textureOf(*whole);
  } else {
    picture.below = velora_gtk::textureOf(*render(preview_->layer, ui::RenderSplit::Part::below));
    picture.above = velora_gtk::textureOf(*render(preview_->layer, ui::RenderSplit::Part::above));
    picture.hasPreview = true;
    picture.previewBox = preview_->visible;
    picture.frame = previewFrame(*preview_, picture.frameBox);
  }
  setExtensionPicture(picture_, std::move(picture));
}

bool ExtensionArea::animating() const {
  Motion motion;
  findMotion(*controller_->view()->layer(), foundation::Clock::now().secondsSince1970, motion);
  return motion.animating;
}

void ExtensionArea::writeLayoutReport() {
  if (layoutReport_.empty()) return;
  graphene_point_t origin{0, 0}, inWindow{};
  if (!gtk_widget_compute_point(picture_, window_, &origin, &inWindow)) return;
  // The window's own drawing (a shadow, a border) may surround its widgets on its surface.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
  // With the area at (0, 300) in the window and a surface offset of (14, 12), the report gives
  // (14, 312).
  inWindow.x += static_cast<float>(sx);
  inWindow.y += static_cast<float>(sy);
  const auto& root = controller_->view();
  nlohmann::json controls = nlohmann::json::object();
  // A control that is not found is left out of the report. These boxes are in the root view's
  // coordinates, while "area" is placed on the window's surface, so a reader adds the area's
  // origin to reach a control.
  for (auto [name, selector] :
       {std::pair{"add-stickers", "myButtonAddStickerACTION:"}, std::pair{"switch", "myButtonChangeCameraACTION:"},
        std::pair{"shutter", kShutterAction}, std::pair{"slider", "mySliderExposureACTION:"}})
    if (auto view = ui::findControlWithAction(root, selector)) controls[name] = boxInRoot(*view);
  if (auto tray = ui::findView(root, [](const auto& v) { return bool(std::dynamic_pointer_cast<ui::UITableView>(v)); }))
    controls["tray"] = boxInRoot(*tray);
  nlohmann::json report = {
      {"style", shownStyle_ == messages::MSMessagesAppPresentationStyleCompact ? "compact" : "expanded"},
      {"area", {inWindow.x, inWindow.y, width_, height_}},
      {"controls", controls}};
  if (windowControls_) report["window"] = windowControls_();
  // A failed write is logged and nothing more; the next relayout writes the report again.
  if (auto written = foundation::writeFileAtomically(layoutReport_, foundation::jsonText(report, 2) + "\n"); !written)
    foundation::Log::diagnosticf("velora-messages: %s", written.error().message.c_str());
}

}  // namespace velora_messages
