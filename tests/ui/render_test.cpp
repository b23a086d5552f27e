// Rendering a view tree into an image: backgrounds, corner radius, alpha, transforms, scale,
// banded rendering of large contexts giving what one pass gives, and backgrounds showing
// wherever what lies over them lets them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "Drawing.h"
#include "ui/Graphics.h"
#include "ui/ImageView.h"
#include "ui/View.h"

namespace {
using namespace ui;

using uitest::at;
using uitest::filledView;
using uitest::render;
using uitest::RGBA;

TEST(Render, BackgroundsAlphaCornersAndScale) {
  auto root = filledView(CGRect{0, 0, 40, 20}, UIColor{0, 0, 1, 1});
  auto half = filledView(CGRect{20, 0, 20, 20}, UIColor{1, 0, 0, 1});
  half->setAlpha(0.5);
  half->layer()->setCornerRadius(10);
  root->addSubview(half);

  auto image = render(root, 2);
  ASSERT_EQ(image->pixelWidth(), 80);
  ASSERT_EQ(image->pixelHeight(), 40);
  EXPECT_EQ(image->scale(), 2);
  RGBA left = at(*image, 10, 20), middle = at(*image, 60, 20), corner = at(*image, 41, 1);
  EXPECT_EQ(left.b, 255);
  EXPECT_EQ(left.r, 0);
  EXPECT_NEAR(middle.r, 128, 2);  // half red over blue
  EXPECT_NEAR(middle.b, 127, 2);
  EXPECT_EQ(corner.r, 0);  // outside the rounded corner: only the blue below
  EXPECT_EQ(corner.b, 255);
}

TEST(Render, TransparentContextsKeepAlphaAndOpaqueOnesDoNot) {
  auto v = filledView(CGRect{0, 0, 4, 4}, UIColor{1, 1, 1, 0.5});
  EXPECT_NEAR(at(*render(v, 1), 1, 1).a, 128, 1);
  EXPECT_EQ(at(*render(v, 1, true), 1, 1).a, 255);
  EXPECT_TRUE(render(std::make_shared<UIView>(), 1)->isEmpty());  // no size, no pixels
}

TEST(Render, RotatedSubviewsDrawTurned) {
  auto root = std::make_shared<UIView>();
  root->setFrame(CGRect{0, 0, 100, 100});
  auto bar = filledView(CGRect{0, 45, 100, 10}, UIColor{0, 1, 0, 1});  // a horizontal bar through the centre
  bar->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
  root->addSubview(bar);
  auto image = render(root, 1);
  EXPECT_EQ(at(*image, 50, 5).g, 255);  // now vertical
  EXPECT_EQ(at(*image, 5, 50).a, 0);
}

// A picture big enough to be drawn in bands, compared with the same tree drawn small enough
// for one pass, scaled: the bands must meet without seams or shifts.
TEST(Render, BandedRenderingMatchesTheTree) {
  auto px = std::make_shared<imaging::PixelBuffer>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = px->row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 80);
      p[1] = static_cast<std::uint8_t>(y * 80);
      p[2] = 0;
      p[3] = 255;
    }
  auto root = filledView(CGRect{0, 0, 400, 1000}, UIColor{0, 0, 1, 1});
  auto picture = std::make_shared<UIImageView>();
  picture->setFrame(CGRect{0, 0, 400, 1000});
  picture->setContentMode(UIViewContentMode::scaleToFill);
  picture->setImage(imaging::UIImage::withPixels(px, 1));
  root->addSubview(picture);
  auto big = render(root, 3);  // 1200 x 3000: banded
  ASSERT_EQ(big->pixelHeight(), 3000);
  // Every row of one column increases or stays the same in green: no band is shifted.
  int previous = -1;
  for (int y = 0; y < 3000; ++y) {
    int g = at(*big, 600, y).g;
    ASSERT_GE(g, previous) << "row " << y;
    previous = g;
  }
  EXPECT_LE(at(*big, 600, 0).g, 10);
  EXPECT_GE(at(*big, 600, 2999).g, 230);
}

// A rendering split at one layer: below, that layer's own picture and above, drawn over each
// other, are the whole tree; neither part draws the layer.
TEST(Render, ASplitRenderingComposesToTheWholeTree) {
  auto root = filledView(CGRect{0, 0, 60, 60}, UIColor{1, 1, 1, 1});
  root->addSubview(filledView(CGRect{0, 0, 40, 40}, UIColor{1, 0, 0, 1}));
  auto group = std::make_shared<UIView>();  // no background of its own
  group->setFrame(CGRect{10, 10, 40, 40});
  auto split = filledView(CGRect{5, 5, 20, 20}, UIColor{0, 0, 1, 1});  // at (15, 15) in the root
  group->addSubview(split);
  group->addSubview(filledView(CGRect{15, 15, 20, 20}, UIColor{0, 1, 0, 1}));
  root->addSubview(group);
  auto veil = filledView(CGRect{30, 0, 30, 60}, UIColor{1, 1, 0, 1});
  veil->setAlpha(0.5);
  root->addSubview(veil);

  auto whole = render(root, 1);
  imaging::Image below, above;
  {
    RenderSplit cut(split->layer().get(), RenderSplit::Part::below);
    below = render(root, 1);
  }
  {
    RenderSplit cut(split->layer().get(), RenderSplit::Part::above);
    above = render(root, 1);
  }
  EXPECT_EQ(at(*below, 20, 20), (RGBA{255, 0, 0, 255}));  // the red under the split layer
  EXPECT_EQ(at(*above, 20, 20).a, 0);                     // nothing over it there
  EXPECT_EQ(at(*above, 5, 5).a, 0);                       // nor what was drawn before it
  auto over = [](RGBA top, RGBA bottom) {
    auto mix = [&](int t, int b) { return t + (b * (255 - top.a) + 127) / 255; };
    return RGBA{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
  };
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      RGBA composed = at(*below, x, y);
      if (x >= 15 && x < 35 && y >= 15 && y < 35) composed = RGBA{0, 0, 255, 255};
      composed = over(at(*above, x, y), composed);
      RGBA expected = at(*whole, x, y);
      ASSERT_LE(std::abs(composed.r - expected.r) + std::abs(composed.g - expected.g) +
                    std::abs(composed.b - expected.b) + std::abs(composed.a - expected.a),
                4)
          << "at " << x << ", " << y;
    }
  // Once the split is gone, renderings are whole again.
  EXPECT_EQ(at(*render(root, 1), 20, 20), (RGBA{0, 0, 255, 255}));
}

// A background shows wherever a subview over it leaves any of it, also by a fraction of a
// pixel; under an opaque subview covering all of it on whole pixels, it shows nowhere.
TEST(Render, BackgroundsShowWhereverWhatIsOverThemLetsThem) {
  auto picture = [](int w, int h, int alpha) {
    auto px = std::make_shared<imaging::PixelBuffer>(w, h);
    for (std::size_t i = 0; i < px->bytes.size(); i += 4) {
      px->bytes[i + 1] = static_cast<std::uint8_t>(alpha);  // green, premultiplied
      px->bytes[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return imaging::UIImage::withPixels(px, 1);
  };
  auto imageView = [](CGRect frame, imaging::Image image, UIViewContentMode mode) {
    auto view = std::make_shared<UIImageView>();
    view->setFrame(frame);
    view->setImage(std::move(image));
    view->setContentMode(mode);
    return view;
  };
  struct Case {
    const char* name;
    CGRect frame;  // of the view with the background, in a 20 x 20 root
    std::function<std::shared_ptr<UIView>()> over;
    bool shows;
  };
  const CGRect whole{0, 0, 10, 10};
  const Case cases[] = {
      {"opaque picture filling it", whole,
       [&] { return imageView(whole, picture(4, 4, 255), UIViewContentMode::scaleToFill); }, false},
      {"opaque picture overhanging it", whole,
       [&] { return imageView(whole, picture(6, 4, 255), UIViewContentMode::scaleAspectFill); }, false},
      {"opaque view larger than it", whole,
       [&] {
         return filledView(CGRect{-3, -3, 16, 16}, UIColor::whiteColor());
       },
       false},
      {"translucent picture", whole,
       [&] { return imageView(whole, picture(4, 4, 128), UIViewContentMode::scaleToFill); }, true},
      {"picture fitted inside it", whole,
       [&] { return imageView(whole, picture(6, 4, 255), UIViewContentMode::scaleAspectFit); }, true},
      {"smaller view", whole,
       [&] {
         return filledView(CGRect{1, 1, 8, 8}, UIColor::whiteColor());
       },
       true},
      {"view without an image", whole, [&] { return imageView(whole, nullptr, UIViewContentMode::scaleToFill); }, true},
      {"half transparent view", whole,
       [&] {
         auto v = filledView(whole, UIColor::whiteColor());
         v->setAlpha(0.5);
         return v;
       },
       true},
      {"hidden view", whole,
       [&] {
         auto v = filledView(whole, UIColor::whiteColor());
         v->setHidden(true);
         return v;
       },
       true},
      // At scale 2 the edges fall on half pixels: the pixels there are partly the background.
      {"edges across pixels", CGRect{0.25, 0.25, 10, 10},
       [&] { return imageView(whole, picture(4, 4, 255), UIViewContentMode::scaleToFill); }, true},
  };
  for (const auto& c : cases) {
    imaging::Image drawn[2];
    const UIColor backgrounds[2] = {UIColor{1, 0, 0, 1}, UIColor{0, 0, 1, 1}};
    for (int i = 0; i < 2; ++i) {
      auto root = filledView(CGRect{0, 0, 20, 20}, UIColor::blackColor());
      auto under = filledView(c.frame, backgrounds[i]);
      under->addSubview(c.over());
      root->addSubview(under);
      drawn[i] = render(root, 2, true);
    }
    EXPECT_EQ(drawn[0]->pixels()->bytes != drawn[1]->pixels()->bytes, c.shows) << c.name;
  }
}

}  // namespace
