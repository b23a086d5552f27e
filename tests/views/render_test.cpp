// Rendered pixels where they matter: the container's rounded outline and the container
// shape mask, photos filling their frame, text colour, appearances, shadows, clips, tint.
#include "views/Render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Pixels.h"
#include "common/Installed.h"
#include "views/Elements.h"
#include "views/text/FontMap.h"
#include "views/text/TextShaper.h"
#include "views/text/detail/FontMap.h"

namespace views {
namespace {

using testing::pixelAt;
using testing::solidImage;
using Px = std::array<int, 4>;

const FrameBounds kFill{.minWidth = 0,
                        .idealWidth = infinity,
                        .maxWidth = infinity,
                        .minHeight = 0,
                        .idealHeight = infinity,
                        .maxHeight = infinity};

RenderRequest accessory(imaging::Size size, double scale = 1) {
  RenderRequest r;
  r.size = size;
  r.scale = scale;
  r.family = WidgetFamily::accessoryRectangular;  // no background of its own
  return r;
}

TEST(Render, ContainerCornersAreTransparent) {
  RenderRequest request{.size = {170, 170}, .scale = 3, .family = WidgetFamily::systemSmall, .cornerRadius = 22};
  RenderResult r = render(ColorFill(Color::black()).frame(kFill), request);
  ASSERT_EQ(r.image->pixelWidth(), 510);
  ASSERT_EQ(r.image->pixelHeight(), 510);
  for (auto [x, y] : {std::pair{0, 0}, {509, 0}, {0, 509}, {509, 509}, {5, 5}}) {
    EXPECT_EQ(pixelAt(r.image, x, y)[3], 0) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{255, 0}, {0, 255}, {255, 255}, {66, 66}}) {
    EXPECT_EQ(pixelAt(r.image, x, y), (Px{0, 0, 0, 255})) << x << "," << y;
  }
}

TEST(Render, ContainerRelativeMaskRoundsAnInsetCellConcentrically) {
  // A cell inset 4 points in a container of radius 12 is rounded by 8 points.
  struct Case {
    bool masked;
    int cornerAlpha;
  };
  for (Case c : {Case{true, 0}, Case{false, 255}}) {
    AnyView cell = ColorFill(Color::black());
    if (c.masked) cell = cell.maskContainerRelativeShape();
    RenderRequest request = accessory({40, 40});
    request.cornerRadius = 12;
    RenderResult r = render(cell.padding(4), request);
    EXPECT_EQ(pixelAt(r.image, 4, 4)[3], c.cornerAlpha);
    EXPECT_EQ(pixelAt(r.image, 20, 4)[3], 255);
    EXPECT_EQ(pixelAt(r.image, 3, 20)[3], 0);  // outside the cell
  }
}

TEST(Render, FillingPhotoReachesEveryEdge) {
  // A wide photo filling a square widget and a square photo filling a wide one.
  struct Case {
    int w, h;
    imaging::Size widget;
  };
  for (Case c : {Case{300, 200, {170, 170}}, Case{612, 612, {364, 170}}}) {
    auto photo =
        Image(solidImage(c.w, c.h, 200, 30, 10)).resizable().aspectRatio(std::nullopt, ContentMode::fill).frame(kFill);
    RenderResult r = render(photo, {.size = c.widget, .scale = 3, .cornerRadius = 0});
    const int W = r.image->pixelWidth(), H = r.image->pixelHeight();
    for (int x = 0; x < W; ++x) {
      ASSERT_EQ(pixelAt(r.image, x, 0), (Px{200, 30, 10, 255})) << "top " << x;
      ASSERT_EQ(pixelAt(r.image, x, H - 1), (Px{200, 30, 10, 255})) << "bottom " << x;
    }
    for (int y = 0; y < H; ++y) {
      ASSERT_EQ(pixelAt(r.image, 0, y), (Px{200, 30, 10, 255})) << "leading " << y;
      ASSERT_EQ(pixelAt(r.image, W - 1, y), (Px{200, 30, 10, 255})) << "trailing " << y;
    }
  }
}

// A photo over the whole widget hides the default background only when the part of it that
// is drawn is opaque: one translucent pixel there, or a strip left uncovered, lets it show.
TEST(Render, DefaultBackgroundShowsUnlessAnOpaquePhotoCoversIt) {
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> translucent;  // a clear pixel of the photo
    imaging::Size photo;                             // points (and pixels), top leading in a 40-point widget
    std::pair<int, int> probe;
    Px expected;
  };
  const Px photoColour{200, 30, 10, 255}, background{255, 255, 255, 255};
  for (Case c : {Case{"opaque, covering", std::nullopt, {40, 40}, {0, 0}, photoColour},
                 Case{"one translucent pixel", std::pair{0, 0}, {40, 40}, {0, 0}, background},
                 Case{"a strip uncovered", std::nullopt, {30, 40}, {39, 20}, background},
                 Case{"translucent on the last row drawn", std::pair{0, 39}, {40, 80}, {0, 39}, background},
                 Case{"translucent only where cut off", std::pair{0, 79}, {40, 80}, {0, 39}, photoColour}}) {
    SCOPED_TRACE(c.name);
    const int w = static_cast<int>(c.photo.width), h = static_cast<int>(c.photo.height);
    auto pixels = std::make_shared<imaging::PixelBuffer>(*solidImage(w, h, 200, 30, 10)->pixels());
    if (c.translucent) {
      std::uint8_t* px = pixels->row(c.translucent->second) + c.translucent->first * 4;
      px[0] = px[1] = px[2] = px[3] = 0;  // clear, so the background shows through there
    }
    FrameBounds topLeading = kFill;
    topLeading.alignment = Alignment::topLeading();
    auto view = Image(imaging::UIImage::withPixels(pixels, 1))
                    .resizable()
                    .frame(c.photo.width, c.photo.height)
                    .frame(topLeading);
    RenderResult r = render(view, {.size = {40, 40}, .scale = 1, .cornerRadius = 0});
    EXPECT_EQ(pixelAt(r.image, c.probe.first, c.probe.second), c.expected);
  }
}

// A photo drawn first onto the clear target replaces its pixels; drawn after something (here
// a clear fill) it blends. Translucent pixels and edges part way through a pixel come out the
// same either way.
TEST(Render, APhotoDrawnFirstLooksAsIfBlendedOntoClear) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(30, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      std::uint8_t* px = pixels->row(y) + x * 4;
      const auto a = static_cast<std::uint8_t>(55 + 200 * x / 29);
      px[0] = static_cast<std::uint8_t>(a * y / 19);
      px[1] = static_cast<std::uint8_t>(a / 2);
      px[2] = 0;
      px[3] = a;
    }
  }
  auto photo = [&] {
    return Image(imaging::UIImage::withPixels(pixels, 1)).resizable().frame(31.3, 17.7).padding(3.4);
  };
  const RenderRequest request = accessory({40, 30}, 3);
  RenderResult first = render(photo().frame(40, 30, Alignment::topLeading()), request);
  RenderResult after =
      render(ZStack(Alignment::topLeading(), {ColorFill(Color::clear()), photo()}).frame(40, 30), request);
  EXPECT_EQ(first.image->pixels()->bytes, after.image->pixels()->bytes);
  EXPECT_GT(pixelAt(first.image, 60, 45)[3], 0);
}

// A 6 x 6 pixel image of nine coloured parts, two pixels a side each: column part i and row
// part j have the colour partColour(i, j).
Px partColour(int i, int j) { return {20 + 100 * i, 20 + 100 * j, 200, 255}; }

imaging::Image ninePartImage(double scale) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const Px c = partColour(x / 2, y / 2);
      std::uint8_t* px = pixels->row(y) + x * 4;
      for (int k = 0; k < 4; ++k) px[k] = static_cast<std::uint8_t>(c[static_cast<std::size_t>(k)]);
    }
  }
  return imaging::UIImage::withPixels(pixels, scale);
}

// With cap insets the corners keep their size, the edges stretch along their side and the
// middle both ways; every pixel shows the part its position falls in, unblended.
TEST(Render, CapInsetsKeepTheCornersAndStretchTheRest) {
  struct Case {
    const char* name;
    double imageScale;  // pixels a point of the image
    double caps;        // points, on every edge
    imaging::Size frame;
    double scale;               // of the render
    std::array<int, 2> innerX;  // device pixels where the middle column starts and ends
    std::array<int, 2> innerY;
  };
  for (const Case& c : {Case{"two-pixel caps", 1, 2, {20, 10}, 1, {2, 18}, {2, 8}},
                        Case{"caps in the image's points", 2, 1, {20, 10}, 2, {2, 38}, {2, 18}},
                        Case{"frame narrower than both caps", 1, 2, {3, 10}, 1, {2, 2}, {2, 8}}}) {
    SCOPED_TRACE(c.name);
    auto view = Image(ninePartImage(c.imageScale))
                    .resizable({c.caps, c.caps, c.caps, c.caps})
                    .frame(c.frame.width, c.frame.height);
    RenderResult r = render(view, accessory(c.frame, c.scale));
    auto part = [](int v, std::array<int, 2> inner) { return v < inner[0] ? 0 : v < inner[1] ? 1 : 2; };
    for (int y = 0; y < r.image->pixelHeight(); ++y) {
      for (int x = 0; x < r.image->pixelWidth(); ++x) {
        ASSERT_EQ(pixelAt(r.image, x, y), partColour(part(x, c.innerX), part(y, c.innerY))) << x << "," << y;
      }
    }
  }
  // Without caps the whole image stretches: its corner part reaches well into the frame.
  RenderResult plain = render(Image(ninePartImage(1)).resizable().frame(20, 10), accessory({20, 10}));
  EXPECT_EQ(pixelAt(plain.image, 4, 0), partColour(0, 0));
  EXPECT_NE(layout(Image(ninePartImage(1)).resizable({1, 2, 3, 4}), {10, 10}).dump().find("capInsets 1 2 3 4"),
            std::string::npos);
}

TEST(Render, MissingAssetDrawsNothing) {
  RenderResult r = render(Image("no such asset").resizable().frame(40, 40), accessory({40, 40}));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(pixelAt(r.image, x, y)[3], 0);
  }
  EXPECT_NE(r.dump.find("(nothing)"), std::string::npos) << r.dump;
}

TEST(Render, TextIsDrawnInItsColourInsideItsFrame) {
  auto view = Text("HHHH").font(Font::custom("AvenirNext-Bold", 30)).foregroundColor(Color::rgba(0, 0, 1, 1)).id("t");
  RenderResult r = render(view, accessory({160, 60}, 2));
  LayoutResult l = layout(view, {160, 60});
  imaging::Rect f = *l.frame("t");
  int opaqueBlue = 0;
  for (int y = 0; y < r.image->pixelHeight(); ++y) {
    for (int x = 0; x < r.image->pixelWidth(); ++x) {
      Px p = pixelAt(r.image, x, y);
      if (p[3] == 0) continue;
      ASSERT_EQ(p[0], 0);
      ASSERT_EQ(p[1], 0);
      ASSERT_EQ(p[2], p[3]);  // premultiplied pure blue
      ASSERT_GE(x / 2.0 + 0.5, f.x - 1);
      ASSERT_LE(x / 2.0, f.x + f.width + 1);
      if (p[3] == 255) ++opaqueBlue;
    }
  }
  EXPECT_GT(opaqueBlue, 400);
}

TEST(Render, DynamicColoursFollowTheAppearance) {
  struct Case {
    Color color;
    Appearance appearance;
    Px expected;
  };
  const Case cases[] = {
      {Color::labelColor(), Appearance::light, {0, 0, 0, 255}},
      {Color::labelColor(), Appearance::dark, {255, 255, 255, 255}},
      {Color::tertiarySystemGroupedBackgroundColor(), Appearance::light, {242, 242, 247, 255}},
      {Color::tertiarySystemGroupedBackgroundColor(), Appearance::dark, {44, 44, 46, 255}},
      {Color::white(), Appearance::dark, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    RenderRequest request = accessory({10, 10});
    request.appearance = c.appearance;
    EXPECT_EQ(pixelAt(render(ColorFill(c.color), request).image, 5, 5), c.expected) << c.color.description();
  }
  // The host's default background under a system family, and none under a container background.
  for (auto [appearance, expected] :
       {std::pair{Appearance::light, Px{255, 255, 255, 255}}, {Appearance::dark, Px{28, 28, 30, 255}}}) {
    RenderRequest request{.size = {20, 20}, .scale = 1, .appearance = appearance};
    EXPECT_EQ(pixelAt(render(EmptyView(), request).image, 10, 10), expected);
    auto replaced =
        EmptyView().containerBackground(ContainerBackgroundPlacement::widget, Alignment::center(), EmptyView());
    EXPECT_EQ(pixelAt(render(replaced, request).image, 10, 10)[3], 0);
  }
}

TEST(Render, ShadowFallsOnTheOffsetSide) {
  auto square = ColorFill(Color::black()).frame(20, 20).shadow(Color::rgba(1, 0, 0, 1), 2, 0, 6);
  RenderResult r = render(square, accessory({40, 40}));
  // The square spans 10..30; its shadow is pushed 6 points down.
  EXPECT_EQ(pixelAt(r.image, 20, 20), (Px{0, 0, 0, 255}));
  Px below = pixelAt(r.image, 20, 33);
  EXPECT_GT(below[3], 100);
  EXPECT_EQ(below[0], below[3]);  // red
  EXPECT_EQ(pixelAt(r.image, 20, 6)[3], 0);
}

TEST(Render, ClipCutsWithOrWithoutAntialiasing) {
  // The clipped frame starts half way through pixel 5.
  for (bool antialiased : {true, false}) {
    auto view = ColorFill(Color::black())
                    .frame(40, 40)
                    .frame(9, 40)
                    .clipped(antialiased)
                    .padding(Edge::leading, 5.5)
                    .frame(40, 40, Alignment::leading());
    RenderResult r = render(view, accessory({40, 40}));
    int edge = pixelAt(r.image, 5, 20)[3];
    if (antialiased) {
      EXPECT_GT(edge, 64);
      EXPECT_LT(edge, 192);
    } else {
      EXPECT_TRUE(edge == 0 || edge == 255) << edge;
    }
    EXPECT_EQ(pixelAt(r.image, 4, 20)[3], 0);
    EXPECT_EQ(pixelAt(r.image, 10, 20)[3], 255);
    EXPECT_EQ(pixelAt(r.image, 15, 20)[3], 0);
  }
}

TEST(Render, MonochromeTintsByLuminance) {
  RenderRequest request = accessory({10, 10});
  request.monochrome = true;
  Px red = pixelAt(render(ColorFill(Color::rgba(1, 0, 0, 1)), request).image, 5, 5);
  EXPECT_EQ(red[0], red[3]);
  EXPECT_EQ(red[1], red[3]);
  EXPECT_NEAR(red[3], 54, 2);
  // The label colour is read in its dark value: white, fully opaque.
  EXPECT_EQ(pixelAt(render(ColorFill(Color::labelColor()), request).image, 5, 5), (Px{255, 255, 255, 255}));
}

TEST(Render, TapsOpenTheInnermostLinkElseTheWidgetURL) {
  auto view = HStack(VerticalAlignment::center, 0,
                     {Link("Velora://a", ColorFill(Color::gray()).frame(50, 50)),
                      Link("Velora://b", Link("Velora://inner", ColorFill(Color::gray()).frame(20, 20)).frame(50, 50))})
                  .frame(100, 100)
                  .widgetURL("Velora://widget");
  RenderResult r = render(view, accessory({100, 100}));
  EXPECT_EQ(urlAt(r, {10, 50}), "Velora://a");
  EXPECT_EQ(urlAt(r, {55, 30}), "Velora://b");
  EXPECT_EQ(urlAt(r, {75, 50}), "Velora://inner");
  EXPECT_EQ(urlAt(r, {50, 5}), "Velora://widget");
  EXPECT_EQ(urlAt(r, {150, 5}), std::nullopt);
  EXPECT_EQ(urlAt(render(ColorFill(Color::gray()), accessory({10, 10})), {5, 5}), std::nullopt);
}

TEST(Render, BuilderReadsTheFamilyFromItsEnvironment) {
  ViewBuilder body = [](const Environment& e) {
    return ViewIf(e.family == WidgetFamily::systemMedium, Text("medium").id("m"), Text("other").id("o"));
  };
  RenderRequest request{.size = {100, 50}, .scale = 1, .family = WidgetFamily::systemMedium};
  EXPECT_NE(render(body, request).dump.find("#m"), std::string::npos);
  request.family = WidgetFamily::systemLarge;
  EXPECT_NE(render(body, request).dump.find("#o"), std::string::npos);
}

TEST(Fonts, CustomNamesMapToTheStandInFace) {
  struct Case {
    Font font;
    std::optional<FontWeight> weight;
    const char* face;
  };
  const Case cases[] = {
      {Font::custom("AvenirNext-Bold", 16), std::nullopt, "Inter Bold"},
      {Font::custom("AvenirNext-Medium", 14), std::nullopt, "Inter Medium"},
      {Font::custom("AvenirNext-Medium", 14), FontWeight::bold, "Inter Bold"},
      {Font::custom("NoSuchFace-Regular", 14), std::nullopt, "Inter Regular"},
  };
  for (const Case& c : cases) {
    PangoFontDescription* d = text::describe(c.font, c.weight, 1);
    EXPECT_EQ(text::detail::faceFor(d), c.face) << c.font.description();
    pango_font_description_free(d);
  }
}

// Whether fontconfig, as the toolkit sets it up, has any face of `family`.
bool installed(const char* family) {
  FcConfig* config = text::detail::loadConfiguration(nullptr);
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* found = FcFontList(config, pattern, fields);
  const bool any = found && found->nfont > 0;
  if (found) FcFontSetDestroy(found);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return any;
}

TEST(Fonts, RoundedDesignIsDrawnInTheRoundedFace) {
  VELORA_REQUIRE_INSTALLED(installed("Quicksand"), "fonts-quicksand");
  struct Case {
    FontWeight weight;
    const char* face;
  };
  for (Case c :
       {Case{FontWeight::bold, "Quicksand Bold"}, Case{FontWeight::regular, "Quicksand Regular"},
        Case{FontWeight::medium, "Quicksand Medium Medium"}, Case{FontWeight::light, "Quicksand Light Regular"}}) {
    PangoFontDescription* d = text::describe(Font::system(16, c.weight, FontDesign::rounded), std::nullopt, 1);
    EXPECT_EQ(text::detail::faceFor(d), c.face) << weightName(c.weight);
    pango_font_description_free(d);
  }
}

// Without the rounded face the rules fall back to the stand-in face, not to the system's default.
TEST(Fonts, RoundedDesignFallsBackToTheStandInFace) {
  const char* withoutQuicksand = R"(<?xml version="1.0"?>
<fontconfig><selectfont><rejectfont><pattern><patelt name="family"><string>Quicksand</string></patelt></pattern>
<pattern><patelt name="family"><string>Quicksand Medium</string></patelt></pattern>
<pattern><patelt name="family"><string>Quicksand Light</string></patelt></pattern></rejectfont></selectfont></fontconfig>)";
  FcConfig* config = text::detail::loadConfiguration(withoutQuicksand);
  ASSERT_NE(config, nullptr);
  for (int weight : {FC_WEIGHT_BOLD, FC_WEIGHT_MEDIUM, FC_WEIGHT_REGULAR, FC_WEIGHT_LIGHT}) {
    FcPattern* pattern =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "ui-rounded", FC_WEIGHT, FcTypeInteger, weight, nullptr);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Inter") << weight;
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
}

}  // namespace
}  // namespace views

namespace views {
namespace {

TEST(Render, ConcurrentRendersMatchASingleOne) {
  // Hosts render on threads of their own, several at once; texts share one font map.
  auto view = [](int i) {
    return VStack({Text("Selected Filters " + std::to_string(i % 3))
                       .font(Font::custom("AvenirNext-Bold", 16))
                       .shadow(Color::rgba(0, 0, 0, 0.3), 2, 0, 2),
                   Text(std::string(200, 'w')).lineLimit(2).minimumScaleFactor(0.5)});
  };
  RenderRequest request{.size = {170, 170}, .scale = 2, .cornerRadius = 22};
  std::vector<imaging::PixelBytes> expected;
  for (int i = 0; i < 3; ++i) expected.push_back(render(view(i), request).image->pixels()->bytes);

  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        int i = (t + round) % 3;
        if (render(view(i), request).image->pixels()->bytes != expected[static_cast<std::size_t>(i)]) ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace views
