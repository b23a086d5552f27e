#pragma once
// The 32 stickers of the message extension's tray, 512 x 512 with transparency. Sticker 0 is
// the "no sticker" mark; 1 to 31 are drawn like die-cut stickers (white border, soft shadow) so
// that they stand out over any photo.
#include "imaging/Image.h"

namespace assets {

constexpr int kStickerCount = 32;
constexpr int kStickerSide = 512;

// REQUIRES: 0 <= index < kStickerCount.
imaging::Image drawSticker(int index);

}  // namespace assets
