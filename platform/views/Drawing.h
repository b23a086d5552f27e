#pragma once
// Laying out and drawing live in a library of their own, libvelora_views_drawing.so beside this
// one, with Cairo, Pango and fontconfig: the view library loads it the first time a tree is laid
// out or drawn, so that a program that only builds or lists views (a widget host listing its
// widgets) never loads the text and drawing stack. Internal to the view library.
#include "foundation/Result.h"
#include "views/Layout.h"
#include "views/Render.h"

namespace views::detail {

// As views::layout and views::render (Layout.h, Render.h).
struct Drawing {
  LayoutResult (*layout)(const AnyView& root, imaging::Size size);
  RenderResult (*render)(const AnyView& root, const RenderRequest& request);
};

// The drawing library's part. The first call loads it (thread-safe: one caller loads, the others
// wait for it); every later call gives the same part or the same Error.
foundation::Result<const Drawing*> drawing();

// The drawing library's one entry point, by this name. Called once, by drawing().
using DrawingEntry = const Drawing* (*)();
inline constexpr const char* kDrawingEntry = "velora_views_drawing";
inline constexpr const char* kDrawingLibrary = "libvelora_views_drawing.so";

}  // namespace views::detail
