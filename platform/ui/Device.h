#pragma once
// What the host tells the views about the machine: the device model ("iPhone", "iPad"), the
// main screen's scale and the interface orientation. Set by the host before it presents a
// controller; read anywhere. Thread-safe.
#include <string>

#include "foundation/Export.h"
#include "ui/Geometry.h"

namespace ui {

class VELORA_EXPORT UIDevice {
 public:
  static UIDevice& currentDevice();
  std::string model() const;
  void setModel(std::string model);
};

class VELORA_EXPORT UIScreen {
 public:
  static UIScreen& mainScreen();
  double scale() const;
  void setScale(double scale);  // values <= 0 are ignored
};

class VELORA_EXPORT UIApplication {
 public:
  static UIApplication& sharedApplication();
  UIInterfaceOrientation statusBarOrientation() const;
  void setStatusBarOrientation(UIInterfaceOrientation orientation);
};

}  // namespace ui
