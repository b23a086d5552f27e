// The view library builds trees without Cairo, Pango or fontconfig; the first layout loads the
// drawing library, and with it the text stack, and lays the tree out. This program links the
// view library only.
#include <gtest/gtest.h>

#include <string>

#include "common/LoadedLibraries.h"
#include "views/Elements.h"
#include "views/Layout.h"
#include "views/Render.h"

namespace {

using testsupport::loaded;

TEST(LazyDrawing, TheTextStackLoadsWithTheFirstLayout) {
  for (const char* library : {"libcairo", "libpango", "libfontconfig", "libvelora_views_drawing"})
    ASSERT_FALSE(loaded(library)) << "the program maps " << library << " before any layout";
  auto view = views::Text("hi").padding(4).id("text");
  for (const char* library : {"libcairo", "libpango", "libvelora_views_drawing"})
    EXPECT_FALSE(loaded(library)) << "building a tree loaded " << library;

  views::LayoutResult laidOut = views::layout(view, {100, 50});
  ASSERT_FALSE(laidOut.error) << *laidOut.error;
  ASSERT_TRUE(laidOut.frame("text"));
  EXPECT_GT(laidOut.frame("text")->width, 8);
  EXPECT_TRUE(loaded("libvelora_views_drawing"));
  EXPECT_TRUE(loaded("libpango"));

  views::RenderResult drawn = views::render(view, {.size = {100, 50}, .scale = 2});
  ASSERT_TRUE(drawn.image);
  EXPECT_EQ(drawn.image->pixelWidth(), 200);
}

}  // namespace
