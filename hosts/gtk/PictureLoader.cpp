#include "gtk/PictureLoader.h"

#include <optional>
#include <string>

#include "dispatch/Queue.h"
#include "gtk/Owned.h"
#include "imaging/Codecs.h"

namespace velora_gtk {
namespace {

// One load: made on the caller's thread, decoded on the decoding thread, delivered back.
struct Job {
  PictureRequest request;
  PictureDone done;
  Owned<GCancellable> cancellable;
  GMainContext* context;  // the caller's, referenced
  std::optional<foundation::Result<imaging::Image>> picture;
  ~Job() { g_main_context_unref(context); }
};

// Pictures are decoded one at a time, on one thread of their own: a screenful of thumbnails
// is a few milliseconds each, and one thread keeps one allocator arena, not one per thread.
dispatch::Queue& decodingQueue() {
  static std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::serial("picture decoding");
  return *queue;
}

bool cancelled(const Job& job) { return job.cancellable && g_cancellable_is_cancelled(job.cancellable.get()); }

}  // namespace

foundation::Result<imaging::Image> decodePicture(const PictureRequest& request) {
  auto header = imaging::readImageHeader(request.file);
  if (!header) return header.error();
  const std::uint64_t pixels = std::uint64_t(header->width) * std::uint64_t(header->height);
  if (pixels > request.pixelLimit)
    return foundation::Error{request.file.string() + " is " + std::to_string(header->width) + " x " +
                             std::to_string(header->height) + " pixels, more than the " +
                             std::to_string(request.pixelLimit) + " shown here"};
  imaging::DecodeOptions options;
  options.fitWidth = request.fitWidth;
  options.fitHeight = request.fitHeight;
  return imaging::decodeImageFile(request.file, options);
}

void loadPicture(PictureRequest request, GCancellable* cancellable, PictureDone done) {
  auto* job = new Job{std::move(request), std::move(done), Owned<GCancellable>::ref(cancellable),
                      g_main_context_ref_thread_default(), std::nullopt};
  decodingQueue().async([job] {
    if (!cancelled(*job)) job->picture = decodePicture(job->request);
    // Always through the caller's loop (an invoke would run here when no thread runs it).
    GSource* delivery = g_idle_source_new();
    g_source_set_priority(delivery, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        delivery,
        [](gpointer data) -> gboolean {
          auto* j = static_cast<Job*>(data);
          if (!cancelled(*j) && j->picture) j->done(std::move(*j->picture));
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
    g_source_attach(delivery, job->context);
    g_source_unref(delivery);
  });
}

}  // namespace velora_gtk
