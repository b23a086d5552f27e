#pragma once
// The extension's area of the conversation window: the extension's view drawn by the view
// toolkit at the monitor's scale into an ExtensionView, on the window's frame clock. The
// camera preview is drawn by GTK from the camera's frame as it comes (a texture over the
// frame's own pixels): a new frame replaces that texture alone, and the rest of the view is
// drawn again only when something else changed; the
// pointer's and fingers' events turned into the toolkit's touches; the area's size becoming
// the extension's size (and the window's shape its interface orientation). The main queue
// of the platform runs on the window's main loop (a MainQueueSource the program holds), which
// tells the area when it ran something (mainQueueRan). Main thread.
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "ExtensionView.h"
#include "capture/VideoPreviewLayer.h"
#include "gtk/Owned.h"
#include "messages/Conversation.h"
#include "messages/MessagesAppViewController.h"
#include "messages/Presenter.h"
#include "ui/Layer.h"
#include "ui/TouchTracker.h"

namespace velora_messages {

class ExtensionArea {
 public:
  // Draws into `area` (held by the window); `window` gives the orientation.
  ExtensionArea(GtkWidget* area, GtkWidget* window, std::shared_ptr<messages::MSMessagesAppViewController> c);
  ~ExtensionArea();
  ExtensionArea(const ExtensionArea&) = delete;
  ExtensionArea& operator=(const ExtensionArea&) = delete;

  // Shows the extension on `conversation` in `style` (off the conversation shown before).
  void present(std::shared_ptr<messages::MSConversation> conversation, messages::MSMessagesAppPresentationStyle style);
  // What a tap on the picture does: the extension's shutter, as the keyboard's "shoot".
  // False when the extension shows no shutter that takes a tap now.
  bool shoot();
  // The style shown now (the extension may have asked for another).
  messages::MSMessagesAppPresentationStyle style() const;
  // The platform's main queue ran tasks: what they changed is drawn at the next frame.
  void mainQueueRan() { dirty_ = true; }
  // Called, at a frame, with the newest reason a camera could not be used.
  void setOnCameraProblem(std::function<void(const std::string&)> onProblem) {
    onCameraProblem_ = std::move(onProblem);
  }
  // The window's own controls moved: the layout report is written again at the next frame.
  void windowLayoutChanged() { reportLayout_ = true; }
  // Called after a frame in which the style changed or an attachment arrived.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // A file that gets, whenever the area's layout changes, where the area is on the window's
  // surface and where the extension's controls are in the area, in points (JSON, for
  // scripts that click them).
  // `windowControls` adds the window's own controls ("window": name to box on the surface,
  // and "notice": the text shown over the extension, if any).
  void setLayoutReport(std::filesystem::path file, std::function<nlohmann::json()> windowControls) {
    layoutReport_ = std::move(file);
    windowControls_ = std::move(windowControls);
  }

 private:
  static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
  static void onDragBegin(GtkGestureDrag*, double x, double y, gpointer self);
  static void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer self);
  static void onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer self);
  static void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer self);
  static void onMotion(GtkEventControllerMotion*, double x, double y, gpointer self);
  static gboolean onScroll(GtkEventControllerScroll* scroll, double dx, double dy, gpointer self);
  // The camera preview the view shows, when GTK can draw it in the view's place: a visible
  // preview layer reached through translations only.
  struct Preview {
    const capture::AVCaptureVideoPreviewLayer* layer = nullptr;
    graphene_rect_t bounds{};   // its bounds in the view, in points
    graphene_rect_t visible{};  // what its superlayers' clips leave of them
  };
  void tick();
  bool needsDrawing() const;
  bool animating() const;
  void draw();
  std::optional<Preview> findPreview() const;
  imaging::Image render(const ui::CALayer* splitAt, ui::RenderSplit::Part part) const;
  velora_gtk::Owned<GdkTexture> previewFrame(const Preview& preview, graphene_rect_t& box) const;
  void writeLayoutReport();

  GtkWidget* picture_;              // an ExtensionView, held by the window
  std::optional<Preview> preview_;  // as found at the last whole drawing
  GtkWidget* window_;
  std::shared_ptr<messages::MSMessagesAppViewController> controller_;
  std::shared_ptr<messages::MSConversation> conversation_;
  std::unique_ptr<messages::MessagesPresenter> presenter_;
  ui::TouchTracker touches_;
  guint tickID_ = 0;

  // What was drawn and shown last; a change means a frame to draw.
  int width_ = 0, height_ = 0, scale_ = 0;
  long orientation_ = 0;
  messages::MSMessagesAppPresentationStyle shownStyle_ = messages::MSMessagesAppPresentationStyleCompact;
  std::size_t attachments_ = 0;
  std::uint64_t pictures_ = 0;
  std::int64_t lastDrawn_ = 0;  // frame clock microseconds
  bool dirty_ = true;
  ui::CGPoint dragStart_{}, pointer_{};
  std::filesystem::path layoutReport_;
  std::function<nlohmann::json()> windowControls_;
  std::function<void()> onChange_;
  std::function<void(const std::string&)> onCameraProblem_;
  std::size_t cameraProblems_ = 0;  // reasons told so far
  bool reportLayout_ = false;
};

}  // namespace velora_messages
