#pragma once
// AVCaptureVideoPreviewLayer: a layer that draws its session's current camera frame, by its
// video gravity (resize stretches to the bounds; aspect fits; aspect fill fills), black
// while the session has no picture. Main thread, like every layer.
#include <memory>
#include <string>

#include "capture/CaptureSession.h"
#include "capture/MediaTypes.h"
#include "foundation/Export.h"
#include "ui/Layer.h"

namespace capture {

class VELORA_EXPORT AVCaptureVideoPreviewLayer : public ui::CALayer {
 public:
  AVCaptureVideoPreviewLayer() = default;
  explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session) : session_(std::move(session)) {}
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<AVCaptureSession> session) {
    return std::make_shared<AVCaptureVideoPreviewLayer>(std::move(session));
  }

  const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
  void setSession(std::shared_ptr<AVCaptureSession> session) { session_ = std::move(session); }
  const std::string& videoGravity() const { return gravity_; }
  void setVideoGravity(std::string gravity) { gravity_ = std::move(gravity); }

  std::string className() const override { return "AVCaptureVideoPreviewLayer"; }

 protected:
  void drawInContext(cairo_t* cr) const override;
  void willRender() const override;

 private:
  // The frame one rendering shows, taken before it starts; none: take one while drawing.
  mutable imaging::Image renderFrame_;
  std::shared_ptr<AVCaptureSession> session_;
  std::string gravity_ = AVLayerVideoGravityResizeAspect;
};

}  // namespace capture
