/*
 * Opens the photo library afresh on each call, either to read its authorization status and image
 * count or to store a new status. A failure at any step comes back as a finished sentence in the
 * result, so callers need no error type of the library's.
 */
#include "LibraryState.h"

#include "photos/AssetRecord.h"
#include "photos/Library.h"

namespace board {

LibraryState readLibraryState(const std::filesystem::path& folder) {
  LibraryState state;
  std::error_code ec;
  state.created = !std::filesystem::exists(folder, ec);
  auto mode = state.created ? photos::Library::OpenMode::create : photos::Library::OpenMode::existing;
  auto library = photos::Library::open(folder, mode);
  if (!library) {
    state.created = false;
    state.problem = "The photo library " + folder.string() + " could not be opened: " + library.error().message;
    return state;
  }
  auto status = (*library)->authorizationStatus();
  auto images = (*library)->countAssets(photos::PHAssetMediaTypeImage, false);
  // Both reads have run by now; if both failed, the status's error is the one told. `created`
  // keeps its value here, since the library itself did open.
  if (!status || !images) {
    state.problem = "The photo library " + folder.string() +
                    " could not be read: " + (!status ? status.error().message : images.error().message);
    return state;
  }
  state.status = *status;
  state.images = *images;
  return state;
}

std::string storeAccess(const std::filesystem::path& folder, int status) {
  auto library = photos::Library::open(folder, photos::Library::OpenMode::existing);
  if (!library) return "Photo access was not stored: " + library.error().message;
  if (auto stored = (*library)->setAuthorizationStatus(status); !stored)
    return "Photo access was not stored: " + stored.error().message;
  return "";
}

}  // namespace board
