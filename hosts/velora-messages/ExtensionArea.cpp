#include "ExtensionArea.h"

#include <cmath>
#include <functional>
#include <utility>

#include "capture/CameraFeed.h"
#include "capture/CaptureDevice.h"
#include "capture/VideoPreviewLayer.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Control.h"
#include "ui/Device.h"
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

// The extension's control that sends `selector` when tapped or changed.
std::shared_ptr<ui::UIControl> controlWithAction(const std::shared_ptr<ui::UIView>& root, const std::string& selector) {
  return std::dynamic_pointer_cast<ui::UIControl>(ui::findView(root, [&](const std::shared_ptr<ui::UIView>& v) {
    auto control = std::dynamic_pointer_cast<ui::UIControl>(v);
    if (!control) return false;
    for (const auto& s :
         control->actionsForControlEvents(ui::UIControlEventTouchUpInside | ui::UIControlEventValueChanged))
      if (s == selector) return true;
    return false;
  }));
}

constexpr const char* kShutterAction = "myButtonScattaACTION:";
}  // namespace

ExtensionArea::ExtensionArea(GtkDrawingArea* picture, GtkWidget* window,
                             std::shared_ptr<messages::MSMessagesAppViewController> controller)
    : picture_(picture), window_(window), controller_(std::move(controller)), touches_(controller_->view()) {
  GtkWidget* widget = GTK_WIDGET(picture_);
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

  gtk_drawing_area_set_draw_func(picture_, &ExtensionArea::onDraw, this, nullptr);
  tickID_ = gtk_widget_add_tick_callback(widget, &ExtensionArea::onTick, this, nullptr);
}

void ExtensionArea::onDragBegin(GtkGestureDrag*, double x, double y, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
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
  gtk_widget_remove_tick_callback(GTK_WIDGET(picture_), tickID_);
  gtk_drawing_area_set_draw_func(picture_, nullptr, nullptr, nullptr);
  if (surface_) cairo_surface_destroy(surface_);
  if (presenter_) presenter_->dismiss();
}

void ExtensionArea::present(std::shared_ptr<messages::MSConversation> conversation,
                            MSMessagesAppPresentationStyle style) {
  if (presenter_) presenter_->dismiss();
  presenter_.reset();
  conversation_ = std::move(conversation);
  presenter_ = std::make_unique<messages::MessagesPresenter>(controller_, conversation_);
  if (width_ > 0 && height_ > 0) presenter_->setSize(style, ui::CGSize{double(width_), double(height_)});
  presenter_->present(style);
  shownStyle_ = style;
  attachments_ = conversation_->attachments().size();
  dirty_ = true;
}

bool ExtensionArea::shoot() {
  if (!presenter_) return false;
  auto shutter = controlWithAction(controller_->view(), kShutterAction);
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
  GtkWidget* widget = GTK_WIDGET(picture_);
  int w = gtk_widget_get_width(widget), h = gtk_widget_get_height(widget);
  int scale = gtk_widget_get_scale_factor(widget);
  // The extension's own request for a style has been carried out by the presenter already.
  auto style = controller_->presentationStyle();
  bool relaid = false;
  if (style != shownStyle_) {
    shownStyle_ = style;
    changed = relaid = true;
  }
  if (w > 0 && h > 0 && (w != width_ || h != height_)) {
    width_ = w;
    height_ = h;
    presenter_->setSize(style, ui::CGSize{double(w), double(h)});
    presenter_->present(style);
    relaid = true;
  }
  if (auto problems = capture::cameraProblemCount(); problems != cameraProblems_) {
    cameraProblems_ = problems;
    if (onCameraProblem_) onCameraProblem_(capture::cameraProblems().back());
  }
  if (relaid) dirty_ = true;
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
  if (changed && onChange_) onChange_();
}

bool ExtensionArea::needsDrawing() const {
  if (width_ <= 0 || height_ <= 0) return false;
  if (dirty_ || capture::picturesDelivered() != pictures_) return true;
  Motion motion;
  findMotion(*controller_->view()->layer(), foundation::Clock::now().secondsSince1970, motion);
  if (motion.animating) return true;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(picture_));
  return motion.camera && clock && gdk_frame_clock_get_frame_time(clock) - lastDrawn_ >= kSceneFrameMicroseconds;
}

void ExtensionArea::draw() {
  dirty_ = false;
  pictures_ = capture::picturesDelivered();
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(picture_)))
    lastDrawn_ = gdk_frame_clock_get_frame_time(clock);
  ui::UIScreen::mainScreen().setScale(scale_);
  imaging::Image image = presenter_->snapshot(scale_);
  if (!image || image->isEmpty()) return;
  // Cairo's pixels are native-endian ARGB: each premultiplied RGBA pixel is repacked.
  const int pw = image->pixelWidth(), ph = image->pixelHeight();
  if (!surface_ || cairo_image_surface_get_width(surface_) != pw || cairo_image_surface_get_height(surface_) != ph) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  }
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < ph; ++y) {
    const std::uint8_t* src = image->pixels()->row(y);
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < pw; ++x, src += 4)
      dst[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
  }
  cairo_surface_mark_dirty(surface_);
  cairo_surface_set_device_scale(surface_, scale_, scale_);
  gtk_widget_queue_draw(GTK_WIDGET(picture_));
}

void ExtensionArea::onDraw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer self) {
  auto* area = static_cast<ExtensionArea*>(self);
  if (!area->surface_) return;
  cairo_set_source_surface(cr, area->surface_, 0, 0);
  cairo_paint(cr);
}

void ExtensionArea::writeLayoutReport() {
  if (layoutReport_.empty()) return;
  graphene_point_t origin{0, 0}, inWindow{};
  if (!gtk_widget_compute_point(GTK_WIDGET(picture_), window_, &origin, &inWindow)) return;
  // The window's own drawing (a shadow, a border) may surround its widgets on its surface.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
  inWindow.x += static_cast<float>(sx);
  inWindow.y += static_cast<float>(sy);
  const auto& root = controller_->view();
  nlohmann::json controls = nlohmann::json::object();
  for (auto [name, selector] :
       {std::pair{"add-stickers", "myButtonAddStickerACTION:"}, std::pair{"switch", "myButtonChangeCameraACTION:"},
        std::pair{"shutter", kShutterAction}, std::pair{"slider", "mySliderExposureACTION:"}})
    if (auto view = controlWithAction(root, selector)) controls[name] = boxInRoot(*view);
  if (auto tray = ui::findView(root, [](const auto& v) { return bool(std::dynamic_pointer_cast<ui::UITableView>(v)); }))
    controls["tray"] = boxInRoot(*tray);
  nlohmann::json report = {
      {"style", shownStyle_ == messages::MSMessagesAppPresentationStyleCompact ? "compact" : "expanded"},
      {"area", {inWindow.x, inWindow.y, width_, height_}},
      {"controls", controls}};
  if (windowControls_) report["window"] = windowControls_();
  if (auto written = foundation::writeFileAtomically(layoutReport_, foundation::jsonText(report, 2) + "\n"); !written)
    foundation::Log::diagnosticf("velora-messages: %s", written.error().message.c_str());
}

}  // namespace velora_messages
