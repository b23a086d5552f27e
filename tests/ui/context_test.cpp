// Drawing contexts: a tree rendered twice (layer, then hierarchy, as a view's picture is
// taken) gives what the platform gives for two passes, whatever changed in between; images
// taken from a context keep their pixels when drawing goes on; contexts start clean; colours
// come out the right way round from every kind of drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "Drawing.h"
#include "foundation/Data.h"
#include "imaging/Codecs.h"
#include "ui/Graphics.h"
#include "ui/ImageView.h"
#include "ui/ImageWithData.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/View.h"

namespace {
using namespace ui;

using uitest::at;
using uitest::filledView;
using uitest::RGBA;

imaging::Image solid(int w, int h, RGBA c) {
  auto px = std::make_shared<imaging::PixelBuffer>(w, h);
  for (std::size_t i = 0; i < px->bytes.size(); i += 4) {
    px->bytes[i] = static_cast<std::uint8_t>(c.r);
    px->bytes[i + 1] = static_cast<std::uint8_t>(c.g);
    px->bytes[i + 2] = static_cast<std::uint8_t>(c.b);
    px->bytes[i + 3] = static_cast<std::uint8_t>(c.a);
  }
  return imaging::UIImage::withPixels(px, 1);
}

// A picture's canvas: an opaque background covering it, a photo over its upper part and a
// half-transparent sticker over its lower part.
struct Canvas {
  std::shared_ptr<UIView> root = std::make_shared<UIView>();
  std::shared_ptr<UIImageView> photo = std::make_shared<UIImageView>();
  std::shared_ptr<UIImageView> sticker = std::make_shared<UIImageView>();
  Canvas() {
    root->setFrame(CGRect{0, 0, 40, 60});
    root->setBackgroundColor(UIColor::blackColor());
    photo->setFrame(CGRect{0, 0, 40, 30});
    photo->setImage(solid(4, 3, {0, 0, 255, 255}));
    sticker->setFrame(CGRect{0, 30, 40, 30});
    sticker->setImage(solid(2, 2, {255, 0, 0, 128}));
    root->addSubview(photo);
    root->addSubview(sticker);
  }
};

// What imageWithView does: the layer, then the hierarchy over it.
imaging::Image twoPasses(const std::shared_ptr<UIView>& view, bool opaque, const std::function<void()>& between) {
  CGRect b = view->bounds();
  UIGraphicsBeginImageContextWithOptions(CGSize{b.width, b.height}, opaque, 2);
  if (CGContext* context = UIGraphicsGetCurrentContext()) view->layer()->renderInContext(*context);
  between();
  view->drawViewHierarchyInRect(b, true);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

imaging::Image onePass(const std::shared_ptr<UIView>& view, bool opaque) { return uitest::render(view, 2, opaque); }

// A tree that paints over every pixel gives after two passes what its last state gives
// alone, for every change made between the passes.
TEST(Context, SecondPassShowsWhatChangedSinceTheFirst) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> change;
  };
  const Case cases[] = {
      {"nothing", [](Canvas&) {}},
      {"photo",
       [](Canvas& c) {
         c.photo->setImage(solid(4, 3, {0, 255, 0, 255}));
       }},
      {"sticker removed", [](Canvas& c) { c.sticker->setImage(nullptr); }},
      {"sticker moved",
       [](Canvas& c) {
         c.sticker->setFrame(CGRect{0, 0, 40, 30});
       }},
      {"content mode", [](Canvas& c) { c.photo->setContentMode(UIViewContentMode::center); }},
      {"background",
       [](Canvas& c) {
         c.root->setBackgroundColor(UIColor{0.2, 0.4, 0.6, 1});
       }},
      {"hidden", [](Canvas& c) { c.photo->setHidden(true); }},
      {"alpha", [](Canvas& c) { c.photo->setAlpha(0.5); }},
      {"subview added",
       [](Canvas& c) {
         auto extra = filledView(CGRect{5, 5, 10, 10}, UIColor::whiteColor());
         c.photo->addSubview(extra);
       }},
      {"label added",
       [](Canvas& c) {
         auto label = std::make_shared<UILabel>();
         label->setFrame(CGRect{0, 0, 40, 30});
         label->setText("W");
         label->setFont(UIFont{"Sans", 28, true});
         label->setTextColor(UIColor::whiteColor());
         c.photo->addSubview(label);
       }},
  };
  for (bool opaque : {true, false}) {
    for (const auto& c : cases) {
      Canvas canvas;
      auto result = twoPasses(canvas.root, opaque, [&] { c.change(canvas); });
      auto expected = onePass(canvas.root, opaque);
      EXPECT_EQ(result->pixels()->bytes, expected->pixels()->bytes) << c.name << (opaque ? " opaque" : "");
    }
  }
}

// Without an opaque background over everything, the hierarchy is drawn over the layer's
// rendering, as the platform does: half-transparent white twice.
TEST(Context, ATreeThatLetsThePastShowThroughIsDrawnTwice) {
  auto veil = filledView(CGRect{0, 0, 8, 8}, UIColor{1, 1, 1, 0.5});
  auto image = twoPasses(veil, false, [] {});
  EXPECT_NEAR(at(*image, 4, 4).a, 191, 1);
  EXPECT_NEAR(at(*onePass(veil, false), 4, 4).a, 128, 1);
}

// Drawing of one's own between the passes is painted over by the second pass.
TEST(Context, OwnDrawingBetweenThePassesIsDrawnOver) {
  Canvas canvas;
  auto image = twoPasses(canvas.root, true, [] {
    cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
    setSourceColor(cr, UIColor{0, 1, 0, 1});
    cairo_paint(cr);
  });
  EXPECT_EQ(image->pixels()->bytes, onePass(canvas.root, true)->pixels()->bytes);
}

// The image taken from a context keeps its pixels when the context is drawn on afterwards,
// and the later drawing starts from what the context held.
TEST(Context, AnImageTakenKeepsItsPixelsWhenDrawingGoesOn) {
  Canvas canvas;
  UIGraphicsBeginImageContextWithOptions(CGSize{40, 60}, true, 2);
  CGContext* context = UIGraphicsGetCurrentContext();
  ASSERT_NE(context, nullptr);
  canvas.root->layer()->renderInContext(*context);
  auto first = UIGraphicsGetImageFromCurrentImageContext();
  auto again = UIGraphicsGetImageFromCurrentImageContext();
  auto corner = filledView(CGRect{0, 0, 10, 10}, UIColor::whiteColor());
  corner->layer()->renderInContext(*context);
  auto second = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();

  EXPECT_EQ(first->pixels()->bytes, again->pixels()->bytes);
  EXPECT_EQ(at(*first, 2, 2), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(at(*second, 2, 2), (RGBA{255, 255, 255, 255}));  // the corner drawn later
  EXPECT_EQ(at(*second, 30, 30), at(*first, 30, 30));        // the rest as it was
  EXPECT_EQ(at(*first, 2, 2), (RGBA{0, 0, 255, 255}));       // the first image unchanged
}

// A context starts transparent, or opaque black, wherever nothing is drawn, also when one of
// its size was drawn and let go just before.
TEST(Context, ContextsStartClean) {
  for (bool opaque : {false, true}) {
    auto big = filledView(CGRect{0, 0, 1100, 1000}, UIColor{1, 0, 0, 1});  // 2200 x 2000 pixels
    onePass(big, opaque).reset();                                          // drawn red, then let go

    auto small = std::make_shared<UIView>();
    small->setFrame(CGRect{0, 0, 1100, 1000});
    auto corner = filledView(CGRect{0, 0, 10, 10}, UIColor{0, 1, 0, 1});
    small->addSubview(corner);
    auto image = onePass(small, opaque);
    EXPECT_EQ(at(*image, 5, 5), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(at(*image, 1500, 1500), opaque ? (RGBA{0, 0, 0, 255}) : (RGBA{0, 0, 0, 0})) << opaque;

    onePass(big, opaque).reset();
    UIGraphicsBeginImageContextWithOptions(CGSize{1100, 1000}, opaque, 2);
    auto untouched = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(at(*untouched, 700, 700), opaque ? (RGBA{0, 0, 0, 255}) : (RGBA{0, 0, 0, 0})) << opaque;

    // A tree that paints over everything, with a veil over part of it.
    onePass(big, opaque).reset();
    auto covering = filledView(CGRect{0, 0, 1100, 1000}, UIColor{0, 0, 1, 1});
    auto veil = filledView(CGRect{0, 0, 550, 1000}, UIColor{1, 1, 1, 0.5});
    covering->addSubview(veil);
    auto drawn = onePass(covering, opaque);
    EXPECT_EQ(at(*drawn, 1500, 1500), (RGBA{0, 0, 255, 255})) << opaque;
    RGBA veiled = at(*drawn, 10, 10);
    EXPECT_NEAR(veiled.r, 128, 1);
    EXPECT_EQ(veiled.b, 255);
    EXPECT_EQ(veiled.a, 255);
  }
}

// Images share the pixels of a context only the toolkit drew into (a fill included); once its
// Cairo state was handed out, every image is a copy of its own.
TEST(Context, ImagesShareThePixelsUnlessTheStateWasHandedOut) {
  UIGraphicsBeginImageContextWithOptions(CGSize{4, 4}, true, 1);
  CGContext* context = UIGraphicsGetCurrentContext();
  ASSERT_NE(context, nullptr);
  context->fill(UIColor{0, 0, 1, 1});
  auto first = UIGraphicsGetImageFromCurrentImageContext();
  auto again = UIGraphicsGetImageFromCurrentImageContext();
  EXPECT_EQ(first->pixels(), again->pixels());
  EXPECT_EQ(at(*first, 1, 1), (RGBA{0, 0, 255, 255}));
  cairo_paint(context->cairo());  // the source is still blue
  auto own = UIGraphicsGetImageFromCurrentImageContext();
  EXPECT_NE(own->pixels(), UIGraphicsGetImageFromCurrentImageContext()->pixels());
  UIGraphicsEndImageContext();
}

// An opaque context reads back opaque whatever operator its own drawing used.
TEST(Context, OpaqueContextsReadBackOpaqueAfterDrawingOfOnesOwn) {
  UIGraphicsBeginImageContextWithOptions(CGSize{4, 4}, true, 1);
  cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setSourceColor(cr, UIColor{1, 0, 0, 0.5});
  cairo_paint(cr);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  RGBA p = at(*image, 1, 1);
  EXPECT_EQ(p.a, 255);
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_EQ(p.b, 0);
}

// Red stays red from every kind of drawing: backgrounds, images, text, a slider's track.
TEST(Context, ColoursComeOutTheRightWayRound) {
  auto red = UIColor{1, 0, 0, 1};
  auto background = std::make_shared<UIView>();
  background->setBackgroundColor(red);
  auto picture = std::make_shared<UIImageView>();
  picture->setImage(solid(2, 2, {255, 0, 0, 255}));
  auto translucent = std::make_shared<UIImageView>();
  translucent->setImage(solid(2, 2, {200, 0, 0, 200}));
  auto text = std::make_shared<UILabel>();
  text->setText("MMMM");
  text->setFont(UIFont{"Sans", 40, true});
  text->setTextColor(red);
  auto slider = std::make_shared<UISlider>();
  slider->setTintColor(red);
  slider->setValue(1);
  const std::pair<const char*, std::shared_ptr<UIView>> views[] = {
      {"background", background}, {"image", picture}, {"translucent image", translucent}, {"label", text},
      {"slider", slider},
  };
  for (const auto& [name, view] : views) {
    auto root = filledView(CGRect{0, 0, 120, 60}, UIColor::whiteColor());
    view->setFrame(CGRect{0, 0, 120, 60});
    root->addSubview(view);
    auto image = onePass(root, true);
    int reddish = 0, bluish = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
      for (int x = 0; x < image->pixelWidth(); ++x) {
        RGBA p = at(*image, x, y);
        reddish += p.r > p.b + 40;
        bluish += p.b > p.r + 40;
      }
    EXPECT_GT(reddish, 0) << name;
    EXPECT_EQ(bluish, 0) << name;
  }
}

// Encoded bytes become an image by decoding them, or straight from the image they carry.
TEST(ImageWithData, DecodesOrTakesTheImageTheBytesCarry) {
  auto picture = solid(3, 2, {10, 200, 30, 255});
  auto png = imaging::encodePNG(*picture);
  ASSERT_TRUE(png.ok());
  void* copy = std::malloc(png->size());
  std::memcpy(copy, png->data(), png->size());
  auto plain = foundation::Data::withBytesNoCopy(copy, png->size(), true);
  auto decoded = imageWithData(plain);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ((*decoded)->pixels()->bytes, picture->pixels()->bytes);

  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(*png);
  auto carrying = std::make_shared<DecodedImageData>(bytes, picture);
  EXPECT_EQ(carrying->length(), png->size());
  EXPECT_EQ(*imageWithData(carrying), picture);  // the very image, no decode

  auto garbage = std::make_shared<DecodedImageData>(std::make_shared<const std::vector<std::uint8_t>>(4, 7), nullptr);
  EXPECT_FALSE(imageWithData(garbage).ok());
  EXPECT_FALSE(imageWithData(nullptr).ok());
}

}  // namespace
