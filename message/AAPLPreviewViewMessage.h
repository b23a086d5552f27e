#pragma once
// AAPLPreviewViewMessage: the view that shows the camera picture. Its backing layer is a
// video preview layer, so giving it a session shows that session's camera.
#include <memory>

#include "capture/CaptureSession.h"
#include "capture/VideoPreviewLayer.h"
#include "ui/View.h"

class AAPLPreviewViewMessage : public ui::UIView {
 public:
  // The layer class of the view: a video preview layer.
  static std::shared_ptr<ui::CALayer> layerClass();

  // The backing layer's session.
  std::shared_ptr<capture::AVCaptureSession> session() const;
  void setSession(std::shared_ptr<capture::AVCaptureSession> session);

  // The backing layer. The stored field behind setPreiewLayer is kept but never read.
  std::shared_ptr<capture::AVCaptureVideoPreviewLayer> PreiewLayer() const;
  void setPreiewLayer(std::shared_ptr<capture::AVCaptureVideoPreviewLayer> layer) { PreiewLayer_ = std::move(layer); }

  std::string className() const override { return "AAPLPreviewViewMessage"; }

 protected:
  std::shared_ptr<ui::CALayer> makeLayer() const override { return layerClass(); }

 private:
  std::shared_ptr<capture::AVCaptureVideoPreviewLayer> PreiewLayer_;
};
