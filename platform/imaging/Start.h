#pragma once
// The image library's start. A program calls start() once from its main, before it decodes or
// encodes a picture and before it starts threads that do image work; libraries and extension
// modules never call it. Everything the image library sets for the whole process is set here,
// from the options, and nowhere else:
//   - libvips starts (its GLib types, its built-in codecs and the optional codec modules it
//     finds installed, such as HEIC; they are loaded now, on the calling thread, so no codec
//     is ever loaded while other threads decode);
//   - libvips' operation cache, its threads per operation and its warning output;
//   - the size of the shared worker pool (WorkerPool::shared());
//   - the photo metadata reader (exiv2): its XMP parser and the depth namespaces, its
//     HEIF/AVIF support, its log output.
// libvips itself records its installation folder in the environment variable VIPSHOME as it
// starts (the value it would find again), which is one more reason to start before threads.
#include <cstddef>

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
};

// Starts the image library with `options`. Call once, from the program's main thread, before
// other threads use the library; a second call changes nothing and returns the first call's
// result. Fails only when libvips cannot start (GLib's type system did not start).
foundation::Status start(const StartOptions& options = {});

// OK once start() has succeeded; otherwise the Error that every call needing libvips reports
// instead of starting it with libvips' own process-wide defaults. Thread-safe.
foundation::Status checkStarted();

// The options the library was started with (the defaults before start()).
const StartOptions& startedOptions();

}  // namespace imaging
