/*
 * Reads camera descriptions from text and hands the resulting specs to the shared registry.
 * setCameras deals with the words that stand for a whole set, then passes each remaining text to
 * parseVirtualCamera, which returns a spec or fills in a problem message. The registry is changed
 * only after every text has parsed, so one bad entry leaves the earlier cameras in place.
 */
#include "capture/VirtualCameras.h"

#include <mutex>

#include "capture/CameraRegistry.h"
#include "capture/SystemCameras.h"

namespace capture {

std::vector<VirtualCameraSpec> defaultVirtualCameras() {
  VirtualCameraSpec back;
  back.position = AVCaptureDevicePositionBack;
  VirtualCameraSpec front;
  front.position = AVCaptureDevicePositionFront;
  return {back, front};
}

void setVirtualCameras(std::vector<VirtualCameraSpec> cameras) {
  CameraRegistry::shared().configure(std::move(cameras));
}

std::optional<VirtualCameraSpec> parseVirtualCamera(const std::string& text, std::string& problem) {
  static const std::string kGst = "gst:";
  auto gst = text.find(kGst);
  // The prefix counts only at the start or right after "=", so "back=/tmp/gst:x" is still read as
  // a file.
  if (gst != std::string::npos && (gst == 0 || text[gst - 1] == '=')) {
    VirtualCameraSpec spec;
    spec.position = AVCaptureDevicePositionUnspecified;
    if (gst > 0) {
      // Reuses the position check below: "back=gst:videotestsrc" is parsed as "back=scene", and
      // only the position is taken from the result.
      auto position = parseVirtualCamera(text.substr(0, gst) + "scene", problem);
      if (!position) return std::nullopt;
      spec.position = position->position;
    }
    // Everything after the prefix belongs to the pipeline, commas included, so modifiers are not
    // split off it.
    spec.pipeline = text.substr(gst + kGst.size());
    if (spec.pipeline.find_first_not_of(" \t") == std::string::npos) {
      problem = "\"" + text + "\": no GStreamer source after gst:";
      return std::nullopt;
    }
    spec.name = "GStreamer camera";
    return spec;
  }
  std::string main = text, modifiers;
  if (auto comma = text.find(','); comma != std::string::npos) {
    main = text.substr(0, comma);
    modifiers = text.substr(comma + 1);
  }
  // The first "=" divides the text, so a file name may contain more of them; a comma, though, has
  // already ended it.
  auto eq = main.find('=');
  if (eq == std::string::npos) {
    problem = "\"" + text + "\": expected POSITION=FILE or POSITION=scene (positions back, front, unspecified)";
    return std::nullopt;
  }
  std::string position = main.substr(0, eq), source = main.substr(eq + 1);
  VirtualCameraSpec spec;
  if (position == "back")
    spec.position = AVCaptureDevicePositionBack;
  else if (position == "front")
    spec.position = AVCaptureDevicePositionFront;
  else if (position == "unspecified")
    spec.position = AVCaptureDevicePositionUnspecified;
  else {
    problem = "\"" + position + "\": unknown camera position (back, front, unspecified)";
    return std::nullopt;
  }
  if (source.empty()) {
    problem = "\"" + text + "\": no picture given (a file or scene)";
    return std::nullopt;
  }
  if (source != "scene") spec.imageFile = source;
  std::size_t start = 0;
  // For "locked,fails" the first pass reads up to the comma at 6 and moves start to 7; the second
  // finds no comma, takes the rest and stops.
  while (start <= modifiers.size() && !modifiers.empty()) {
    auto end = modifiers.find(',', start);
    std::string m = modifiers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (m == "broken")
      spec.canOpen = false;
    else if (m == "locked")
      spec.canConfigure = false;
    else if (m == "fails")
      spec.failsCapture = true;
    else {
      problem = "\"" + m + "\": unknown camera modifier (broken, locked, fails)";
      return std::nullopt;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return spec;
}

foundation::Status setCameras(const std::vector<std::string>& texts) {
  // An empty list keeps the current cameras, unlike "none", which sets an empty one.
  if (texts.empty()) return foundation::okStatus();
  if (texts.size() == 1 && texts[0] == "none") {
    setVirtualCameras({});
    return foundation::okStatus();
  }
  if (texts.size() == 1 && texts[0] == "system") {
    useSystemCameras();
    return foundation::okStatus();
  }
  std::vector<VirtualCameraSpec> cameras;
  for (const auto& text : texts) {
    std::string problem;
    auto spec = parseVirtualCamera(text, problem);
    if (!spec) return foundation::Error{problem};
    cameras.push_back(*spec);
  }
  setVirtualCameras(std::move(cameras));
  return foundation::okStatus();
}

}  // namespace capture
