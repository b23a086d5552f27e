#pragma once
// What the host tells the views about the machine: the device model ("iPhone", "iPad"), the
// main screen's scale and the interface orientation. Set by the host before it presents a
// controller; read anywhere. Thread-safe.
#include <string>

#include "ui/Geometry.h"

namespace ui {

class UIDevice {
 public:
  static UIDevice& currentDevice();
  std::string model() const;
  void setModel(std::string model);
};

class UIScreen {
 public:
  static UIScreen& mainScreen();
  double scale() const;
  void setScale(double scale);  // values <= 0 are ignored
};

class UIApplication {
 public:
  static UIApplication& sharedApplication();
  UIInterfaceOrientation statusBarOrientation() const;
  void setStatusBarOrientation(UIInterfaceOrientation orientation);
};

}  // namespace ui
