#pragma once
// What a drawing context holds (internal to the view toolkit): its pixels and the Cairo
// surface and state over them, for the toolkit's own rendering into them.
#include "graphics/Handles.h"
#include "imaging/Image.h"
#include "ui/Graphics.h"

namespace ui {

struct CGContext::Drawing {
  imaging::PixelBuffer pixels;  // what `surface` draws into
  graphics::Surface surface;
  graphics::Context cr;
};

}  // namespace ui
