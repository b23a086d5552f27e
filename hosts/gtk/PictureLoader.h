#pragma once
// Pictures from files for the screen, decoded through imaging on a thread of their own (one
// picture at a time, in the order asked) and handed back on the UI thread: never a decode on
// the UI thread, never a picture larger than asked.
//
//   loadPicture({file, 320, 320}, cancellable, [row](foundation::Result<imaging::Image> picture) {
//     if (picture) gtk_picture_set_paintable(row, GDK_PAINTABLE(textureOf(**picture).get()));
//   });
//
// A picture whose header says it has more than `pixelLimit` pixels is refused before any pixel
// is decoded; the rest is decoded fitted into fitWidth x fitHeight pixels (JPEGs shrink as
// they are decoded). Call on a thread that runs a GLib main context (the UI thread): `done`
// runs there, on that thread-default context, once, unless `cancellable` is cancelled first
// (then never). The image library must be started (imaging::start).
#include <gio/gio.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace velora_gtk {

struct PictureRequest {
  std::filesystem::path file;
  int fitWidth = 0;  // 0 on either side: the whole picture
  int fitHeight = 0;
  std::uint64_t pixelLimit = 50'000'000;
};

using PictureDone = std::function<void(foundation::Result<imaging::Image> picture)>;

VELORA_EXPORT void loadPicture(PictureRequest request, GCancellable* cancellable, PictureDone done);

// The same decode, on the calling thread (what the worker runs).
VELORA_EXPORT foundation::Result<imaging::Image> decodePicture(const PictureRequest& request);

}  // namespace velora_gtk
