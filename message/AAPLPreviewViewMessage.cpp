/*
 * Backs the view with a video preview layer and keeps the session in that layer, not in the view;
 * if the layer has another type, reads give null and writes do nothing.
 */
#include "AAPLPreviewViewMessage.h"

std::shared_ptr<ui::CALayer> AAPLPreviewViewMessage::layerClass() {
  return std::make_shared<capture::AVCaptureVideoPreviewLayer>();
}

std::shared_ptr<capture::AVCaptureSession> AAPLPreviewViewMessage::session() const {
  auto layer = PreiewLayer();
  return layer ? layer->session() : nullptr;
}

void AAPLPreviewViewMessage::setSession(std::shared_ptr<capture::AVCaptureSession> session) {
  if (auto layer = PreiewLayer()) layer->setSession(std::move(session));
}

std::shared_ptr<capture::AVCaptureVideoPreviewLayer> AAPLPreviewViewMessage::PreiewLayer() const {
  return std::dynamic_pointer_cast<capture::AVCaptureVideoPreviewLayer>(layer());
}
