#include "gtk/PictureLoader.h"

#include <optional>
#include <string>

#include "gtk/Owned.h"
#include "imaging/Codecs.h"

namespace velora_gtk {
namespace {

struct Job {
  PictureRequest request;
  PictureDone done;
  std::optional<foundation::Result<imaging::Image>> picture;  // written by the worker
};

void decodeOnWorker(GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
  auto* job = static_cast<Job*>(data);
  if (!g_cancellable_is_cancelled(cancellable)) job->picture = decodePicture(job->request);
  g_task_return_boolean(task, TRUE);
}

void deliver(GObject*, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (g_cancellable_is_cancelled(g_task_get_cancellable(G_TASK(result))) || !job->picture) return;
  job->done(std::move(*job->picture));
}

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
  auto* job = new Job{std::move(request), std::move(done), std::nullopt};
  // The task (and with it the job) lives until the result has been delivered.
  auto task = Owned<GTask>::adopt(g_task_new(nullptr, cancellable, &deliver, job));
  g_task_set_task_data(task.get(), job, [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task.get(), &decodeOnWorker);
}

}  // namespace velora_gtk
