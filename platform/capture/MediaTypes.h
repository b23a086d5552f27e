/*
 * Holds the plain values the other capture files compare and store: strings matched by content,
 * and numeric constants whose three type names are all the same long. The compiler therefore won't
 * catch an orientation passed where a position is wanted.
 */
#pragma once
// Names the capture framework uses for media types, presets, gravities and codecs.
#include <string>

namespace capture {

inline const std::string AVMediaTypeVideo = "vide";
inline const std::string AVMediaTypeAudio = "soun";
inline const std::string AVCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";
inline const std::string AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
// The preview layer tests for Resize and AspectFill; any other text draws as aspect fit.
inline const std::string AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
inline const std::string AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const std::string AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline const std::string AVVideoCodecKey = "AVVideoCodecKey";
inline const std::string AVVideoCodecJPEG = "jpeg";

// Camera positions.
using AVCaptureDevicePosition = long;
// Stands for a camera whose facing is not known, such as a USB webcam.
constexpr AVCaptureDevicePosition AVCaptureDevicePositionUnspecified = 0;
constexpr AVCaptureDevicePosition AVCaptureDevicePositionBack = 1;
constexpr AVCaptureDevicePosition AVCaptureDevicePositionFront = 2;

// Video orientations of a connection.
using AVCaptureVideoOrientation = long;
// Counting starts at 1, so a zeroed value matches no orientation.
constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationPortrait = 1;
constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationPortraitUpsideDown = 2;
constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationLandscapeRight = 3;
constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationLandscapeLeft = 4;

// Stabilization modes of a connection.
using AVCaptureVideoStabilizationMode = long;
// Auto is negative: a test for "not Off" includes it, a test for "above zero" does not.
constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeOff = 0;
constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeStandard = 1;
constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeAuto = -1;

}  // namespace capture
