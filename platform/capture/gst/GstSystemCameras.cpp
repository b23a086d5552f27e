// The machine's cameras as GStreamer's device monitor lists them (SystemCameras.h).
#include <gst/gst.h>

#include "GstCameraStack.h"
#include "capture/detail/SystemCameras.h"

namespace capture::gstmodule {
namespace {
using detail::CameraDescription;
using detail::propertyOf;

// Flattens a device's properties to text, which sourceFor then searches by key. A device without
// properties gives an empty map, and a value that has no text form is left out.
std::map<std::string, std::string> propertiesOf(GstDevice* device) {
  std::map<std::string, std::string> out;
  GstStructure* props = gst_device_get_properties(device);
  if (!props) return out;
  for (int i = 0; i < gst_structure_n_fields(props); ++i) {
    const char* key = gst_structure_nth_field_name(props, i);
    const GValue* value = gst_structure_get_value(props, key);
    // Strings are copied as they are, because gst_value_serialize may quote or escape them, and
    // the quotes would end up in a path such as /dev/video0.
    if (G_VALUE_HOLDS_STRING(value)) {
      if (const char* text = g_value_get_string(value)) out[key] = text;
    } else {
      gchar* text = gst_value_serialize(value);
      if (text) out[key] = text;
      g_free(text);
    }
  }
  gst_structure_free(props);
  return out;
}

// A GStreamer source that opens `device`; empty when it is of no provider we know.
std::string sourceFor(const std::string& type, const CameraDescription& camera) {
  if (type == "GstPipeWireDevice") {
    // The serial is preferred because PipeWire reuses object ids once an object is gone. With
    // object.serial 57 the result is "pipewiresrc target-object=57"; with neither property it is
    // empty, and the caller drops the camera.
    if (auto serial = propertyOf(camera, "object.serial"); !serial.empty())
      return "pipewiresrc target-object=" + serial;
    if (auto id = propertyOf(camera, "object.id"); !id.empty()) return "pipewiresrc path=" + id;
    return {};
  }
  if (type == "GstV4l2Device") {
    if (auto path = propertyOf(camera, "device.path"); !path.empty()) return "v4l2src device=" + path;
  }
  return {};
}
}  // namespace

// A monitor that fails to start leaves both lists empty, so the result is an empty list, not an
// error.
std::vector<VirtualCameraSpec> listSystemCameras() {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  std::vector<VirtualCameraSpec> pipewire, v4l2;
  if (gst_device_monitor_start(monitor)) {
    // The list holds a reference to each device, released together after the loop, so skipping a
    // device with continue leaks nothing.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* l = devices; l; l = l->next) {
      auto* device = GST_DEVICE(l->data);
      CameraDescription camera;
      gchar* name = gst_device_get_display_name(device);
      camera.name = name ? name : "Camera";
      g_free(name);
      camera.properties = propertiesOf(device);
      std::string type = G_OBJECT_TYPE_NAME(device);
      VirtualCameraSpec spec;
      spec.pipeline = sourceFor(type, camera);
      if (spec.pipeline.empty()) continue;
      spec.position = detail::positionOfCamera(camera);
      spec.name = camera.name;
      (type == "GstPipeWireDevice" ? pipewire : v4l2).push_back(std::move(spec));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  // PipeWire shows the V4L2 cameras again (and is the way in from a sandbox): one list only.
  return pipewire.empty() ? v4l2 : pipewire;
}

}  // namespace capture::gstmodule
