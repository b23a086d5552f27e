#pragma once
// What a drawing context holds (internal to the view toolkit): the canvas it draws into.
#include "graphics/Canvas.h"
#include "ui/Graphics.h"

namespace ui {

struct CGContext::Drawing {
  graphics::Canvas canvas;
  bool handedOut = false;  // cairo() or surface() was asked for
};

}  // namespace ui
