// The live camera of the camera stack module (GstLiveFeed.h).
#include "GstLiveFeed.h"

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>

#include "capture/CameraRegistry.h"
#include "capture/CameraStack.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace capture::gstmodule {
namespace {
constexpr const char* kTapName = "velora_camera_tap";
constexpr const char* kSinkName = "velora_camera_frames";
constexpr std::size_t kJpegsKept = 4;  // JPEG frames between the source and the decoder

std::string messageText(GError* error) {
  std::string text = error && error->message ? error->message : "unknown GStreamer error";
  return text;
}
}  // namespace

// The running pipeline and what its callbacks leave for readers. GStreamer's streaming
// threads write; any thread reads. Torn down only after the pipeline is stopped, so the raw
// pointer the callbacks carry stays valid while they run.
struct LiveFeed::Pipeline {
  GstElement* pipeline = nullptr;
  std::weak_ptr<Pipeline> self;

  foundation::Mutex mutex;
  std::condition_variable pictureArrived;
  imaging::Image latest GUARDED_BY(mutex);
  GstBuffer* latestJpeg GUARDED_BY(mutex) = nullptr;  // the JPEG `latest` came from
  std::deque<GstBuffer*> jpegs GUARDED_BY(mutex);     // JPEG frames seen at the source
  std::string failure GUARDED_BY(mutex);              // why the stream stopped
  std::atomic<std::uint64_t> frames{0};               // pictures delivered
  std::atomic<bool> connected{true};

  // The V4L2 exposure-bias control, when the source is a V4L2 camera that has one.
  int v4l2 = -1;  // the source's descriptor (owned by the source)
  v4l2_queryctrl biasControl{};
  bool hasBiasControl = false;

  ~Pipeline() {
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      GstBus* bus = gst_element_get_bus(pipeline);
      gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
      gst_object_unref(bus);
      gst_object_unref(pipeline);
    }
    if (latestJpeg) gst_buffer_unref(latestJpeg);
    for (GstBuffer* b : jpegs) gst_buffer_unref(b);
  }

  // The stream is over (an error, the end): no more pictures; the pipeline is stopped off the
  // streaming thread, which cannot stop itself.
  void disconnect(std::string why) {
    std::string reason;
    {
      foundation::MutexLock lock(mutex);
      if (failure.empty()) failure = std::move(why);
      reason = failure;
      latest.reset();
    }
    if (connected.exchange(false)) {
      foundation::Log::diagnostic("capture: camera stopped: " + reason);
      frameworkQueue()->async([weak = self] {
        if (auto p = weak.lock()) gst_element_set_state(p->pipeline, GST_STATE_NULL);
      });
    }
    pictureArrived.notify_all();
  }

  static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      p->disconnect(messageText(error));
      g_clear_error(&error);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
      p->disconnect("the camera's stream ended");
    }
    return GST_BUS_PASS;
  }

  // Keeps each JPEG frame the source sends, so the decoded picture can find its bytes.
  static GstPadProbeReturn onSourceBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    bool jpeg =
        caps && gst_caps_get_size(caps) > 0 && gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg");
    if (caps) gst_caps_unref(caps);
    if (!jpeg) return GST_PAD_PROBE_OK;
    foundation::MutexLock lock(p->mutex);
    p->jpegs.push_back(gst_buffer_ref(GST_PAD_PROBE_INFO_BUFFER(info)));
    if (p->jpegs.size() > kJpegsKept) {
      gst_buffer_unref(p->jpegs.front());
      p->jpegs.pop_front();
    }
    return GST_PAD_PROBE_OK;
  }

  static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstVideoInfo info;
    GstVideoFrame video;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&video, &info, buffer, GST_MAP_READ)) {
      const int fw = GST_VIDEO_FRAME_WIDTH(&video), fh = GST_VIDEO_FRAME_HEIGHT(&video);
      const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
      // The camera is held upright: its picture is the centre of the frame in 3:4 portrait,
      // as the virtual cameras' are.
      const int w = std::max(1, std::min(fw, fh * 3 / 4)), h = std::max(1, std::min(fh, fw * 4 / 3));
      const int x0 = (fw - w) / 2, y0 = (fh - h) / 2;
      const auto* src = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)) +
                        static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0) * 4;
      // RGBA with full alpha is already premultiplied: rows are copied as they are.
      auto pixels = std::make_shared<imaging::PixelBuffer>();
      pixels->width = w;
      pixels->height = h;
      pixels->bytes.resize(static_cast<std::size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y)
        std::copy_n(src + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4, pixels->row(y));
      gst_video_frame_unmap(&video);
      imaging::Image image = imaging::UIImage::withPixels(std::move(pixels), 1.0);
      {
        foundation::MutexLock lock(p->mutex);
        p->latest = std::move(image);
        if (p->latestJpeg) gst_buffer_unref(p->latestJpeg);
        p->latestJpeg = nullptr;
        // The camera's JPEG is of its whole frame: it is the picture only when nothing was cut.
        if (w == fw && h == fh)
          for (GstBuffer* b : p->jpegs)
            if (GST_BUFFER_PTS(b) == GST_BUFFER_PTS(buffer)) p->latestJpeg = gst_buffer_ref(b);
      }
      ++p->frames;
      detail::countPictureDelivered();
      p->pictureArrived.notify_all();
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  // Finds a V4L2 source and its exposure-bias control; REQUIRES: the pipeline is at least READY.
  void findBiasControl() {
    GstIterator* it = gst_bin_iterate_sources(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
      auto* element = GST_ELEMENT(g_value_get_object(&item));
      GstElementFactory* factory = gst_element_get_factory(element);
      if (factory && std::string(GST_OBJECT_NAME(factory)) == "v4l2src") {
        int fd = -1;
        g_object_get(element, "device-fd", &fd, nullptr);
        v4l2_queryctrl query{};
        query.id = V4L2_CID_AUTO_EXPOSURE_BIAS;
        if (fd >= 0 && ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & V4L2_CTRL_FLAG_DISABLED)) {
          v4l2 = fd;
          biasControl = query;
          hasBiasControl = true;
        }
      }
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
  }
};

LiveFeed::LiveFeed(std::string sourceDescription) : description_(std::move(sourceDescription)) {}

LiveFeed::~LiveFeed() = default;

std::shared_ptr<LiveFeed::Pipeline> LiveFeed::running() const {
  foundation::MutexLock lock(mutex_);
  return pipeline_;
}

foundation::Status LiveFeed::start() {
  foundation::MutexLock lock(mutex_);
  if (pipeline_) return foundation::okStatus();
  // The source, then whatever decodes it (JPEG from a webcam; raw video passes through) and
  // a conversion to RGBA for the preview.
  std::string description = description_ + " ! identity name=" + kTapName +
                            " ! decodebin ! videoconvert ! video/x-raw,format=RGBA ! appsink name=" + kSinkName +
                            " max-buffers=1 drop=true";
  GError* error = nullptr;
  GstElement* element = gst_parse_launch(description.c_str(), &error);
  if (!element || error) {
    std::string why = messageText(error);
    g_clear_error(&error);
    if (element) gst_object_unref(element);
    return foundation::Error{"\"" + description_ + "\": " + why};
  }
  auto p = std::make_shared<Pipeline>();
  p->self = p;
  p->pipeline = element;

  GstBus* bus = gst_element_get_bus(element);
  gst_bus_set_sync_handler(bus, &Pipeline::onMessage, p.get(), nullptr);
  gst_object_unref(bus);
  GstElement* tap = gst_bin_get_by_name(GST_BIN(element), kTapName);
  GstPad* pad = gst_element_get_static_pad(tap, "sink");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Pipeline::onSourceBuffer, p.get(), nullptr);
  gst_object_unref(pad);
  gst_object_unref(tap);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(element), kSinkName);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &Pipeline::onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, p.get(), nullptr);

  // A live camera gives its frames as they come; a recorded or generated source is paced
  // at its frame rate by the sink's clock.
  GstStateChangeReturn paused = gst_element_set_state(element, GST_STATE_PAUSED);
  if (paused == GST_STATE_CHANGE_NO_PREROLL) g_object_set(sink, "sync", FALSE, nullptr);
  gst_object_unref(sink);
  if (paused == GST_STATE_CHANGE_FAILURE ||
      gst_element_set_state(element, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    std::string why;
    {
      foundation::MutexLock plock(p->mutex);
      why = p->failure.empty() ? "the camera does not start" : p->failure;
    }
    return foundation::Error{"\"" + description_ + "\": " + why};
  }
  p->findBiasControl();
  pipeline_ = std::move(p);
  return foundation::okStatus();
}

bool LiveFeed::waitForPicture(double seconds) const {
  std::shared_ptr<Pipeline> p = running();
  if (!p) return false;
  foundation::MutexLock lock(p->mutex);
  return p->pictureArrived.wait_for(lock.native(), std::chrono::duration<double>(seconds), [&]() REQUIRES(p->mutex) {
    return p->latest != nullptr || !p->connected;
  }) && p->latest != nullptr;
}

imaging::Image LiveFeed::frame(bool, float bias) const {
  std::shared_ptr<Pipeline> p = running();
  if (!p) return nullptr;
  imaging::Image image;
  {
    foundation::MutexLock lock(p->mutex);
    image = p->latest;
  }
  return applyExposureBias(image, bias);
}

std::shared_ptr<const std::vector<std::uint8_t>> LiveFeed::jpegOf(const imaging::Image& frame) const {
  std::shared_ptr<Pipeline> p = running();
  if (!p || !frame) return nullptr;
  foundation::MutexLock lock(p->mutex);
  if (frame != p->latest || !p->latestJpeg) return nullptr;
  GstMapInfo map;
  if (!gst_buffer_map(p->latestJpeg, &map, GST_MAP_READ)) return nullptr;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(map.data, map.data + map.size);
  gst_buffer_unmap(p->latestJpeg, &map);
  return bytes;
}

bool LiveFeed::isConnected() const {
  foundation::MutexLock lock(mutex_);
  return !pipeline_ || pipeline_->connected;
}

bool LiveFeed::setDeviceExposureBias(float bias) {
  std::shared_ptr<Pipeline> p = running();
  if (!p || !p->hasBiasControl || !std::isfinite(bias)) return false;
  // The control counts in thousandths of a stop; an integer menu lists such values.
  const long wanted = std::lround(static_cast<double>(bias) * 1000);
  v4l2_control control{};
  control.id = V4L2_CID_AUTO_EXPOSURE_BIAS;
  if (p->biasControl.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
    long bestDistance = std::numeric_limits<long>::max();
    for (int index = p->biasControl.minimum; index <= p->biasControl.maximum; ++index) {
      v4l2_querymenu item{};
      item.id = V4L2_CID_AUTO_EXPOSURE_BIAS;
      item.index = static_cast<__u32>(index);
      if (ioctl(p->v4l2, VIDIOC_QUERYMENU, &item) != 0) continue;
      long distance = std::labs(static_cast<long>(item.value) - wanted);
      if (distance < bestDistance) {
        bestDistance = distance;
        control.value = index;
      }
    }
    if (bestDistance == std::numeric_limits<long>::max()) return false;
  } else {
    control.value = static_cast<int>(std::clamp<long>(wanted, p->biasControl.minimum, p->biasControl.maximum));
  }
  return ioctl(p->v4l2, VIDIOC_S_CTRL, &control) == 0;
}

std::uint64_t LiveFeed::frameCount() const {
  foundation::MutexLock lock(mutex_);
  return pipeline_ ? pipeline_->frames.load() : 0;
}

}  // namespace capture::gstmodule
