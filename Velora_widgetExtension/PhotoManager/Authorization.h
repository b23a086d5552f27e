#pragma once
// The photo library's authorization status as the widgets read it.

// The status, 0...4. Any other stored value is a fatal stop: the message
// "PHPhotoLibrary::execute - \"Unknown case\"" is logged and the process aborts.
int readAuthorizationStatus();
