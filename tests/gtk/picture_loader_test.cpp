/*
 * Loads pictures through velora_gtk::loadPicture and checks the fitted size, the error texts, the
 * delivering thread and the silence after a cancel. The fixture writes two files into its own
 * folder: a real white PNG of 400 x 300 and one that is little more than a huge header. Answers
 * arrive through the default main context, so each test has to iterate it after starting a load.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "gtk/Owned.h"
#include "gtk/PictureLoader.h"
#include "imaging/Codecs.h"

namespace {
namespace fs = std::filesystem;
using velora_gtk::PictureRequest;

// A PNG whose header claims width x height pixels, with one tiny (damaged) data chunk: what a
// picture's header says is read without its pixels.
void writeHugePngHeader(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  // PNG numbers are big-endian: 30000 is 0x7530 and becomes the bytes 00 00 75 30.
  auto be = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](const std::string& type, const std::string& data) {
    std::string typed = type + data;
    // A PNG checksum covers the chunk's type and data but not its length, so it is taken before
    // the length is put in front.
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
    return be(std::uint32_t(data.size())) + typed + be(std::uint32_t(crc));
  };
  std::string ihdr = be(width) + be(height) + std::string{8, 6, 0, 0, 0};
  std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n"
                                        << chunk("IHDR", ihdr) << chunk("IDAT", "x") << chunk("IEND", "");
}

class PictureLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("velora-picture-loader-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    imaging::PixelBuffer pixels(400, 300);
    for (auto& b : pixels.bytes) b = 255;
    auto png = imaging::encodePNG(*imaging::UIImage::withPixels(std::make_shared<imaging::PixelBuffer>(pixels)));
    ASSERT_TRUE(png);
    std::ofstream(dir_ / "white.png", std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    writeHugePngHeader(dir_ / "huge.png", 30000, 30000);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Loads and runs the default context until the answer arrives (or 10 s pass).
  std::optional<foundation::Result<imaging::Image>> load(PictureRequest request, GCancellable* cancel = nullptr) {
    std::optional<foundation::Result<imaging::Image>> answer;
    std::thread::id deliveredOn;
    velora_gtk::loadPicture(std::move(request), cancel, [&](foundation::Result<imaging::Image> picture) {
      deliveredOn = std::this_thread::get_id();
      answer.emplace(std::move(picture));
    });
    // The deadline is in microseconds. Iterations do not block, so it is looked at again even when
    // nothing wakes the context.
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!answer && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    if (answer) {
      EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    }
    return answer;
  }
  fs::path dir_;
};

TEST_F(PictureLoader, APictureIsFittedIntoTheBoxAndHandedBackOnTheCallersThread) {
  auto answer = load({dir_ / "white.png", 100, 100});
  ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().message : "no answer");
  // The tighter side decides: 100/400 is 0.25 and 100/300 is 0.33, so 400 x 300 becomes 100 x 75.
  EXPECT_EQ((**answer)->pixelWidth(), 100);
  EXPECT_EQ((**answer)->pixelHeight(), 75);
}

TEST_F(PictureLoader, WhatCannotBeShownIsAnErrorNeverADecode) {
  struct Case {
    const char* file;
    std::uint64_t limit;
    const char* says;
  };
  // The first two break their limit: 900,000,000 pixels against 50,000,000, and 120,000 against
  // 1000. The third has no file to read, so its error has to name it.
  const Case cases[] = {
      {"huge.png", 50'000'000, "30000 x 30000 pixels"},
      {"white.png", 1000, "400 x 300 pixels"},
      {"missing.png", 50'000'000, "missing.png"},
  };
  for (const auto& c : cases) {
    auto answer = load({dir_ / c.file, 256, 256, c.limit});
    ASSERT_TRUE(answer) << c.file;
    ASSERT_FALSE(answer->ok()) << c.file;
    EXPECT_NE(answer->error().message.find(c.says), std::string::npos) << answer->error().message;
  }
}

TEST_F(PictureLoader, ACancelledLoadNeverAnswers) {
  auto cancel = velora_gtk::Owned<GCancellable>::adopt(g_cancellable_new());
  bool answered = false;
  velora_gtk::loadPicture({dir_ / "white.png", 100, 100}, cancel.get(),
                          [&](foundation::Result<imaging::Image>) { answered = true; });
  // The context has not been iterated since the load began, so the cancel comes before an answer
  // could be delivered through it.
  g_cancellable_cancel(cancel.get());
  // The task still finishes (its worker sees the cancellation); its end is let through.
  gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
  while (g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(answered);
}

}  // namespace
