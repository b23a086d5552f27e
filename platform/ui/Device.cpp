/*
 * Holds the device model, screen scale and orientation as process-wide values. The singletons
 * carry no state of their own; their methods read and write the globals below, the string under a
 * mutex and the two numbers as atomics.
 */
#include "ui/Device.h"

#include <atomic>
#include <mutex>

#include "foundation/ThreadAnnotations.h"

namespace ui {
namespace {
foundation::Mutex gMutex;
std::string gModel GUARDED_BY(gMutex) = "iPhone";
std::atomic<double> gScale{2.0};
std::atomic<long> gOrientation{UIInterfaceOrientationPortrait};
}  // namespace

UIDevice& UIDevice::currentDevice() {
  static UIDevice device;
  return device;
}
std::string UIDevice::model() const {
  foundation::MutexLock lock(gMutex);
  // Copied while the lock is held, so a later setModel cannot change the caller's string.
  return gModel;
}
void UIDevice::setModel(std::string model) {
  foundation::MutexLock lock(gMutex);
  gModel = std::move(model);
}

UIScreen& UIScreen::mainScreen() {
  static UIScreen screen;
  return screen;
}
double UIScreen::scale() const { return gScale.load(); }
void UIScreen::setScale(double scale) {
  // The comparison also turns away NaN, leaving the previous scale in place.
  if (scale > 0) gScale.store(scale);
}

UIApplication& UIApplication::sharedApplication() {
  static UIApplication application;
  return application;
}
UIInterfaceOrientation UIApplication::statusBarOrientation() const { return gOrientation.load(); }
void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation) { gOrientation.store(orientation); }

}  // namespace ui
