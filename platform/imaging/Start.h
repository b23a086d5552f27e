#pragma once
// The image library's start. A program calls start() once from its main, before it decodes or
// encodes a picture and before it starts threads that do image work; libraries and extension
// modules never call it. Everything the image library sets for the whole process is set from
// these options, and nowhere else:
//   - the size of the shared worker pool (WorkerPool::shared());
//   - the photo metadata reader's log output (exiv2, which the photo library loads when it
//     first reads metadata);
//   - libvips, for the pictures that need it (HEIF, TIFF, see HeavyCodecs.h): its operation
//     cache, its threads per operation and its warning output. libvips and its optional codec
//     modules are loaded when the first picture needs them,
//     once, on the thread that meets it (the others wait), or here with heavyCodecsNow. As it
//     starts, libvips records its installation folder in the environment variable VIPSHOME (the
//     value it would find again); a program that wants every environment change made before its
//     threads start asks for heavyCodecsNow.
// JPEG (libjpeg-turbo), plain PNG (libpng) and still WebP (libwebp) are read, and JPEG and
// PNG written, without libvips.
#include <cstddef>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace imaging {

struct StartOptions {
  // Workers of the shared pool besides the calling thread; 0: one per processor but one.
  std::size_t workerThreads = 0;
  // Threads libvips runs one operation on. Each decode is one picture on one request thread,
  // so 1 keeps a request's work on its own thread; 0 leaves libvips' own choice (one per
  // processor). A VIPS_CONCURRENCY the user set wins over either.
  int operationThreads = 1;
  // libvips' cache of finished operations. Off by default: every decode opens a new file or
  // buffer, so cached operations would only hold memory.
  bool operationCache = false;
  // libvips' warnings on standard error ("error in tile 0 x 16") and exiv2's. Off by default:
  // every failure already reaches the caller as an Error.
  bool libraryWarnings = false;
  // Loads libvips and its codec modules in start() instead of at the first picture that needs
  // them.
  bool heavyCodecsNow = false;
};

// Starts the image library with `options`. Call once, from the program's main thread, before
// other threads use the library; a second call changes nothing and returns the first call's
// result. Fails only with heavyCodecsNow, as startHeavyCodecs() does.
VELORA_EXPORT foundation::Status start(const StartOptions& options = {});

// Loads libvips and its codec modules now, if no picture has needed them yet: for a program
// that calls libvips itself (test fixtures, benchmarks) or wants the cost paid up front. Needs
// start() first; fails when libvips cannot be loaded or started.
VELORA_EXPORT foundation::Status startHeavyCodecs();

// OK once start() has succeeded; otherwise the Error that every call needing libvips reports
// instead of starting it with libvips' own process-wide defaults. Thread-safe.
VELORA_EXPORT foundation::Status checkStarted();

// The options the library was started with (the defaults before start()).
VELORA_EXPORT const StartOptions& startedOptions();

}  // namespace imaging
