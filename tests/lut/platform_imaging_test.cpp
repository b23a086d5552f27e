// The platform's Core Graphics and Core Image stand-ins the look engine relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/Data.h"
#include "imaging/CGBitmapContext.h"
#include "imaging/CIContext.h"
#include "imaging/CIFilter.h"
#include "imaging/ColorCubeKernel.h"
#include "imaging/WorkerPool.h"
#include "lut/lut_fixtures.h"

namespace {

using namespace imaging;

// Follows pixels along the path a look takes: into bitmap contexts that draw on the caller's
// memory, through a colour cube filter configured by key, and out of a rendering context as
// finished images. Two helpers build the cube table and the filter that the filter and rendering
// tests share. The rendering test gets its expected bytes by running the cube kernel directly, so
// it shows that both routes agree rather than checking the kernel's arithmetic. The closing tests
// cover the worker pool under concurrent callers and who frees the bytes behind a data object.
TEST(BitmapContext, LaysPixelsOutByBitmapInfo) {
  const Image image = lutfix::makeImage(1, 1, [](int, int) { return lutfix::Rgba{10, 20, 30, 255}; });
  struct Case {
    CGBitmapInfo info;
    std::array<std::uint8_t, 4> memory;
  };
  // Memory is listed in address order. Alpha last makes the 32-bit word R, G, B, A, and
  // little-endian order stores that word backwards, so 10, 20, 30, 255 becomes 255, 30, 20, 10.
  // Alpha first with little-endian order gives B, G, R, A in the same way.
  const Case cases[] = {
      {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, {255, 30, 20, 10}},  // 8193
      {kCGImageAlphaPremultipliedLast, {10, 20, 30, 255}},
      {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big, {10, 20, 30, 255}},
      {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {30, 20, 10, 255}},
      {kCGImageAlphaPremultipliedFirst, {255, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    // The context draws straight into this array, so the result can be compared without reading
    // anything back from the context.
    std::array<std::uint8_t, 4> bytes{};
    auto context = CGBitmapContextCreate(bytes.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), c.info);
    ASSERT_TRUE(context) << c.info;
    CGContextDrawImage(context, {0, 0, 1, 1}, CGImageOf(image));
    EXPECT_EQ(bytes, c.memory) << "bitmap info " << c.info;
  }
  std::uint8_t buffer[16];
  const CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  // Two pixels of four bytes need 8 bytes a row, so 4 is refused. The last three calls pass a row
  // length that fits, which leaves the missing alpha, colour space or memory as the reason for the
  // null context.
  EXPECT_FALSE(CGBitmapContextCreate(buffer, 2, 2, 8, 4, rgb, 8193)) << "rows shorter than the width";
  EXPECT_FALSE(CGBitmapContextCreate(buffer, 2, 2, 16, 8, rgb, 8193)) << "16 bits per component";
  EXPECT_FALSE(CGBitmapContextCreate(buffer, 2, 2, 8, 8, rgb, 0)) << "no alpha";
  EXPECT_FALSE(CGBitmapContextCreate(buffer, 2, 2, 8, 8, nullptr, 8193));
  EXPECT_FALSE(CGBitmapContextCreate(nullptr, 2, 2, 8, 8, rgb, 8193));
}

TEST(BitmapContext, DrawsInBottomLeftCoordinatesCompositingSourceOver) {
  std::vector<std::uint8_t> bytes(2 * 2 * 4, 0);
  for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 3] = 255, bytes[i + 1] = 200;  // opaque green (R,G,B,A)
  auto context =
      CGBitmapContextCreate(bytes.data(), 2, 2, 8, 8, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
  // Half-transparent red (premultiplied 128, 0, 0, 128) at the origin: the bottom-left pixel.
  const Image red = lutfix::makeImage(1, 1, [](int, int) { return lutfix::Rgba{128, 0, 0, 128}; });
  CGContextDrawImage(context, {0, 0, 1, 1}, CGImageOf(red));
  // Bytes 8 to 11 are the first pixel of the second row, because memory holds the top row first
  // while y = 0 is the bottom. Green becomes 200 * (255 - 128) / 255 = 99.6, rounded to 100, and
  // alpha 128 + 127 = 255.
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12)),
            (std::vector<std::uint8_t>{128, 100, 0, 255}));
  // The top-left pixel must stay green; it would change if the drawing took y = 0 for the top row.
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<std::uint8_t>{0, 200, 0, 255}));
}

TEST(BitmapContext, CopyBlendModeReplacesWhatItCovers) {
  // Rows of five, drawn over opaque green in each layout: translucent pixels among opaque ones,
  // one translucent pixel at the row's end, all opaque.
  const Image source = lutfix::makeImage(5, 3, [](int x, int y) {
    // Red (60 to 64) and blue (40) stay below the alpha of 128, as premultiplied samples must. Red
    // also varies with x, so a translucent pixel written to the wrong column shows up.
    const bool translucent = (y == 0 && x % 2 == 0) || (y == 1 && x == 4);
    return translucent ? lutfix::Rgba{static_cast<std::uint8_t>(60 + x), 0, 40, 128} : lutfix::Rgba{10, 20, 30, 255};
  });
  for (CGBitmapInfo info :
       {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, CGBitmapInfo{kCGImageAlphaPremultipliedLast}}) {
    // Each number is the byte offset of a channel within a pixel, so one set of expectations
    // serves both layouts: R, G, B, A in memory, or the reverse for little-endian words.
    const CGContext::ChannelOrder order = info == kCGImageAlphaPremultipliedLast ? CGContext::ChannelOrder{0, 1, 2, 3}
                                                                                 : CGContext::ChannelOrder{3, 2, 1, 0};
    for (CGBlendMode mode : {kCGBlendModeCopy, kCGBlendModeNormal}) {
      std::vector<std::uint8_t> bytes(5 * 3 * 4);
      // Red and blue start at zero, so source-over adds nothing to them and the expected values
      // can use the source's own red and blue.
      for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i + static_cast<std::size_t>(order.green)] = 200;
        bytes[i + static_cast<std::size_t>(order.alpha)] = 255;
      }
      auto context = CGBitmapContextCreate(bytes.data(), 5, 3, 8, 20, CGColorSpaceCreateDeviceRGB(), info);
      CGContextSetBlendMode(context, mode);
      CGContextDrawImage(context, {0, 0, 5, 3}, CGImageOf(source));
      // The image covers the whole context and both buffers hold the top row first, so the same
      // index names the same pixel on both sides without a vertical flip.
      for (std::size_t i = 0; i < 15; ++i) {
        const std::uint8_t* in = source->pixels()->bytes.data() + 4 * i;
        const std::uint8_t* out = bytes.data() + 4 * i;
        // Source-over keeps 127/255 of the green under a pixel of alpha 128.
        const lutfix::Rgba expected = mode == kCGBlendModeCopy || in[3] == 255
                                          ? lutfix::Rgba{in[0], in[1], in[2], in[3]}
                                          : lutfix::Rgba{in[0], 100, in[2], 255};
        EXPECT_EQ((lutfix::Rgba{out[order.red], out[order.green], out[order.blue], out[order.alpha]}), expected)
            << "bitmap info " << info << ", mode " << mode << ", pixel " << i;
      }
    }
  }
}

// Copies the table into malloc memory because the data object is told to take ownership and free
// it; the caller's vector may then go away. The dimension is passed on unchecked, which lets a
// test set one that does not match the table.
std::shared_ptr<CIFilter> cubeFilter(const std::vector<float>& cube, int dimension) {
  auto* bytes = static_cast<float*>(std::malloc(cube.size() * sizeof(float)));
  std::memcpy(bytes, cube.data(), cube.size() * sizeof(float));
  auto filter = CIFilter::filterWithName("CIColorCube");
  filter->setValue(foundation::Value(std::static_pointer_cast<foundation::Object>(
                       foundation::Data::withBytesNoCopy(bytes, cube.size() * sizeof(float), true))),
                   "inputCubeData");
  filter->setValue(foundation::Value(dimension), "inputCubeDimension");
  return filter;
}

// Red varies fastest, then green, then blue. With n = 4, entry 27 has indices 3, 2, 1 and so holds
// 0, 1/3, 2/3 with alpha 1. n must be at least 2, since the indices are divided by n - 1.
std::vector<float> invertingCube(int n) {
  std::vector<float> cube(static_cast<std::size_t>(n) * n * n * 4);
  for (int i = 0; i < n * n * n; ++i) {
    const int index[3] = {i % n, (i / n) % n, i / (n * n)};
    for (int c = 0; c < 3; ++c)
      cube[4 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)] = 1.0f - index[c] / float(n - 1);
    cube[4 * static_cast<std::size_t>(i) + 3] = 1.0f;
  }
  return cube;
}

TEST(ColorCubeFilter, OutputNeedsEveryInputAndKeepsTheExtent) {
  EXPECT_FALSE(CIFilter::filterWithName("CINoSuchFilter"));
  const Image photo = lutfix::makePhoto(30, 20, false);
  auto filter = cubeFilter(invertingCube(4), 4);
  EXPECT_FALSE(filter->outputImage()) << "no input image";
  // The image stays set for the rest of the test, so the later null outputs come from the
  // dimension alone.
  filter->setValue(toValue(CIImage::withImage(photo)), kCIInputImageKey);
  const CIImageRef output = filter->outputImage();
  ASSERT_TRUE(output);
  EXPECT_EQ(output->extent(), (Rect{0, 0, 30, 20}));

  // A dimension of 5 needs 5 * 5 * 5 * 4 = 500 floats, but the data still holds the 256 of a cube
  // of 4.
  filter->setValue(foundation::Value(5), "inputCubeDimension");
  EXPECT_FALSE(filter->outputImage()) << "data length does not match the dimension";
  filter->setValue(foundation::Value(), "inputCubeDimension");
  EXPECT_FALSE(filter->outputImage()) << "no dimension";
  EXPECT_FALSE(CIImage::withImage(UIImage::empty())) << "the empty image has no Core Image form";
}

TEST(RenderingContext, RendersWindowsAndLargeImagesOnThePoolAsOnOneThread) {
  const auto context = CIContext::make();
  // Large enough to be split over the worker pool.
  const Image photo = lutfix::makePhoto(1024, 600, true);
  const std::vector<float> cube = invertingCube(64);
  auto filter = cubeFilter(cube, 64);
  filter->setValue(toValue(CIImage::withImage(photo)), kCIInputImageKey);
  const CIImageRef output = filter->outputImage();
  const auto kernel = ColorCubeKernel::make(cube.data(), 64);
  std::vector<std::uint8_t> expected(photo->pixels()->bytes.size());
  // The count is in pixels, not bytes: four bytes each, 614400 in all, handled in a single call.
  kernel->apply(photo->pixels()->bytes.data(), expected.data(), expected.size() / 4);

  std::vector<CGImageRef> renders(4);
  std::vector<std::thread> threads;
  // The vector already has its four slots, so the captured references stay valid, and each thread
  // writes only its own slot. Joining before the comparison makes those writes visible here.
  for (auto& render : renders) threads.emplace_back([&] { render = context->createCGImage(output, output->extent()); });
  for (auto& thread : threads) thread.join();
  for (const auto& render : renders) {
    ASSERT_TRUE(render);
    EXPECT_EQ(render->pixels().bytes, expected);
  }

  // A window in bottom-left coordinates: x 10..13, y 0..1 is the photo's bottom rows 599 and 598.
  const CGImageRef window = context->createCGImage(output, {10, 0, 4, 2});
  ASSERT_TRUE(window);
  ASSERT_EQ(window->width(), 4u);
  ASSERT_EQ(window->height(), 2u);
  // Sixteen bytes are the window's four pixels. Its top row is y = 1 from the bottom, which is
  // photo row 600 - 1 - 1 = 598.
  EXPECT_EQ(0, std::memcmp(window->pixels().row(0), expected.data() + (598 * 1024 + 10) * 4, 16));
  EXPECT_EQ(0, std::memcmp(window->pixels().row(1), expected.data() + (599 * 1024 + 10) * 4, 16));
  EXPECT_FALSE(context->createCGImage(output, {0, 0, 0, 5}));
  EXPECT_FALSE(context->createCGImage(nullptr, {0, 0, 5, 5}));
}

TEST(WorkerPool, CoversEveryItemOnceFromManyCallers) {
  WorkerPool pool(3);
  std::vector<std::thread> callers;
  // 1000 is not a multiple of 7 (142 * 7 = 994), so the work cannot be cut into equal runs of
  // seven and the tail must be covered too.
  std::vector<std::vector<int>> seen(4, std::vector<int>(1000, 0));
  for (auto& hits : seen) {
    callers.emplace_back([&pool, &hits] {
      pool.parallelFor(hits.size(), 7, [&](std::size_t begin, std::size_t end) {
        // The counters are plain ints, so this relies on ranges that do not overlap and on
        // parallelFor returning only once its ranges are done.
        for (std::size_t i = begin; i < end; ++i) ++hits[i];
      });
    });
  }
  for (auto& caller : callers) caller.join();
  // Counting the entries equal to 1 catches both a skipped item, left at 0, and one handled twice.
  for (const auto& hits : seen) EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 1000);
}

TEST(Data, OwnsItsBytesOnlyWhenAskedTo) {
  std::uint8_t stack[4] = {1, 2, 3, 4};
  {
    const auto borrowed = foundation::Data::withBytesNoCopy(stack, sizeof stack, false);
    // The same pointer coming back shows that the bytes were wrapped, not copied.
    EXPECT_EQ(borrowed->bytes(), stack);
    EXPECT_EQ(borrowed->length(), 4u);
    EXPECT_EQ(borrowed->className(), "NSData");
  }  // must not free the stack bytes (AddressSanitizer reports it if it does)
  EXPECT_EQ(stack[3], 4);
  void* heap = std::malloc(64);
  const auto owned = foundation::Data::withBytesNoCopy(heap, 64, true);  // freed once, by the data object
  EXPECT_EQ(owned->bytes(), heap);
}

}  // namespace
