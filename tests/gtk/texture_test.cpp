#include "gtk/Texture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {
using velora_gtk::Owned;

// A 2 x 2 picture: red, green / blue, half-transparent white (premultiplied).
std::shared_ptr<imaging::PixelBuffer> quad() {
  auto pixels = std::make_shared<imaging::PixelBuffer>(2, 2);
  const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 128};
  std::memcpy(pixels->bytes.data(), rgba, sizeof rgba);
  return pixels;
}

// What GDK reads back, in its default order (B, G, R, A premultiplied, as Cairo keeps them).
std::vector<std::uint8_t> downloaded(GdkTexture* texture) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(gdk_texture_get_width(texture)) *
                                gdk_texture_get_height(texture) * 4);
  gdk_texture_download(texture, out.data(), static_cast<std::size_t>(gdk_texture_get_width(texture)) * 4);
  return out;
}

const std::vector<std::uint8_t> kQuadAsBGRA = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 128, 128, 128, 128};

bool unmapped(void* address) { return msync(address, 4096, MS_ASYNC) == -1 && errno == ENOMEM; }

TEST(Texture, ThePicturesPixelsShowAsTheyAreAndStayAliveWithIt) {
  std::shared_ptr<const imaging::PixelBuffer> pixels = quad();
  auto texture = velora_gtk::textureOf(*imaging::UIImage::withPixels(pixels));
  ASSERT_TRUE(texture);
  EXPECT_EQ(gdk_texture_get_width(texture.get()), 2);
  EXPECT_EQ(downloaded(texture.get()), kQuadAsBGRA);
  // Shared, not copied: the texture holds the buffer until it is gone.
  EXPECT_GT(pixels.use_count(), 1);
  texture.reset();
  EXPECT_EQ(pixels.use_count(), 1);
  EXPECT_FALSE(velora_gtk::textureOf(*imaging::UIImage::empty()));
}

TEST(Texture, AMappedBufferIsShownInPlaceAndUnmappedWithTheTexture) {
  const std::size_t length = 4096;
  void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  // Two rows 64 bytes apart, 16 bytes into the mapping.
  auto* start = static_cast<std::uint8_t*>(map) + 16;
  auto source = quad();
  std::memcpy(start, source->row(0), 8);
  std::memcpy(start + 64, source->row(1), 8);
  auto texture = velora_gtk::textureOfMapping(map, length, start, 2, 2, 64);
  ASSERT_TRUE(texture);
  EXPECT_EQ(downloaded(texture.get()), kQuadAsBGRA);
  EXPECT_FALSE(unmapped(map));
  texture.reset();
  EXPECT_TRUE(unmapped(map));
}

TEST(Texture, RowsOutsideTheBufferGiveNoTexture) {
  struct Case {
    const char* what;
    std::size_t offset;
    int width, height;
    std::size_t stride;
  };
  const Case cases[] = {
      {"the last row past the end", 0, 16, 65, 64},
      {"a start past the end", 5000, 1, 1, 4},
      {"a stride shorter than a row", 0, 16, 2, 32},
      {"no pixels", 0, 0, 2, 64},
      {"a stride that wraps around", 0, 1, 3, ~std::size_t(0) / 2},
  };
  for (const auto& c : cases) {
    const std::size_t length = 4096;
    void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* start = static_cast<std::uint8_t*>(map) + c.offset;
    EXPECT_FALSE(velora_gtk::textureOfMapping(map, length, start, c.width, c.height, c.stride)) << c.what;
    EXPECT_TRUE(unmapped(map)) << c.what;
  }
  // A buffer kept by its owner: no texture over rows it does not hold, and the owner let go.
  auto keeper = std::make_shared<std::vector<std::uint8_t>>(100);
  EXPECT_FALSE(velora_gtk::textureOfKept(keeper->data(), keeper->size(), 5, 6, 20, keeper));
  EXPECT_EQ(keeper.use_count(), 1);
  auto exact = velora_gtk::textureOfKept(keeper->data(), keeper->size(), 5, 5, 20, keeper);  // 100 bytes exactly
  EXPECT_TRUE(exact);
  EXPECT_EQ(keeper.use_count(), 2);
}

}  // namespace
