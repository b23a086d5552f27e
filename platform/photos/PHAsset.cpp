/*
 * Answers asset fetches by building an AssetQuery and running it against the current library. Each
 * fetch sets its own selection (media type, identifiers or album), then applyOptions folds in the
 * predicate, sort and limit, and libraryFor narrows the query to what the caller may see. run
 * joins these steps and wraps the records as PHAsset objects, while countAssetsWithMediaType
 * repeats them but asks only for a number. Failures are logged and come back as an empty result or
 * 0, so callers cannot tell them from a library without matches.
 */
#include "photos/PHAsset.h"

#include <algorithm>
#include <cctype>

#include "foundation/Log.h"
#include "photos/Library.h"
#include "photos/PHAssetCollection.h"
#include "photos/PHPhotoLibrary.h"

namespace photos {

namespace {

// Makes predicate formats comparable: each run of whitespace becomes one space and the ends are
// trimmed, so "  mediaType  ==  %d " matches. Blanks are not added, so "mediaType==%d" stays
// different.
std::string squeezeBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Folds the options into the query; false when they ask for something the library cannot
// answer (then the fetch is empty rather than wrong).
bool applyOptions(const PHFetchOptions& options, AssetQuery& query) {
  const NSPredicate& predicate = options.predicate();
  if (!predicate.isEmpty()) {
    if (squeezeBlanks(predicate.predicateFormat()) != "mediaType == %d" || predicate.arguments().size() != 1) {
      foundation::Log::diagnostic("photos: unsupported fetch predicate \"" + predicate.predicateFormat() +
                                  "\"; the fetch returns nothing");
      return false;
    }
    // A fetch for type 1 with argument 2 ends up as -1, with argument 1 it stays 1, and a fetch
    // without a type takes the argument.
    int type = static_cast<int>(predicate.arguments()[0]);
    // A predicate that contradicts the fetch's own media type selects nothing.
    query.mediaType = (query.mediaType && *query.mediaType != type) ? -1 : type;
  }
  // The first "creationDate" descriptor decides the direction and ends the loop; unsupported keys
  // before it are logged, anything after it is not looked at.
  for (const auto& descriptor : options.sortDescriptors()) {
    if (descriptor.key == "creationDate") {
      query.newestFirst = !descriptor.ascending;
      break;
    }
    foundation::Log::diagnostic("photos: unsupported sort key \"" + descriptor.key + "\" ignored");
  }
  query.limit = options.fetchLimit();
  return true;
}

// The query as the caller's authorization allows it, or nothing without access.
std::shared_ptr<Library> libraryFor(AssetQuery& query) {
  // The shared pointer keeps this library alive for the whole fetch, even if setLibraryPath drops
  // it meanwhile.
  auto library = PHPhotoLibrary::currentLibrary();
  if (!library) return nullptr;
  auto read = library->authorizationStatus();
  if (!read) {
    foundation::Log::diagnostic("photos: " + read.error().message);
    return nullptr;
  }
  int status = *read;
  if (status == PHAuthorizationStatusLimited)
    query.onlyLimitedSelection = true;
  else if (status != PHAuthorizationStatusAuthorized)
    return nullptr;
  return library;
}

// The query is a copy, so the caller's stays unchanged. Options come first: an unsupported
// predicate returns before any library is opened.
PHFetchResult<PHAsset> run(AssetQuery query, const PHFetchOptions& options) {
  if (!applyOptions(options, query)) return {};
  auto library = libraryFor(query);
  if (!library) return {};
  auto records = library->assets(query);
  if (!records) {
    foundation::Log::diagnostic("photos: " + records.error().message);
    return {};
  }
  std::vector<std::shared_ptr<PHAsset>> assets;
  assets.reserve(records->size());
  for (auto& record : *records) assets.push_back(std::make_shared<PHAsset>(std::move(record)));
  return PHFetchResult<PHAsset>(std::move(assets));
}

}  // namespace

std::string PHAsset::description() const {
  std::string text = "<PHAsset " +
                     (record_.localIdentifier.empty() ? std::string("(empty)") : record_.localIdentifier) +
                     " mediaType=" + std::to_string(record_.mediaType) + " " + std::to_string(record_.pixelWidth) +
                     "x" + std::to_string(record_.pixelHeight);
  if (record_.creationDate) text += " " + record_.creationDate->description();
  return text + ">";
}

PHFetchResult<PHAsset> PHAsset::fetchAssetsWithOptions(const PHFetchOptions& options) { return run({}, options); }

PHFetchResult<PHAsset> PHAsset::fetchAssetsWithMediaType(int mediaType, const PHFetchOptions& options) {
  AssetQuery query;
  query.mediaType = mediaType;
  return run(query, options);
}

std::size_t PHAsset::countAssetsWithMediaType(int mediaType, const PHFetchOptions& options) {
  AssetQuery query;
  query.mediaType = mediaType;
  // The same order of checks as in run; keep the two in step, or the count will differ from the
  // fetch.
  if (!applyOptions(options, query)) return 0;
  auto library = libraryFor(query);
  if (!library) return 0;
  auto count = library->countAssets(query.mediaType, query.onlyLimitedSelection);
  if (!count) {
    foundation::Log::diagnostic("photos: " + count.error().message);
    return 0;
  }
  // A negative count must become 0 before the cast, since as an unsigned number it would turn
  // huge.
  const auto counted = static_cast<std::size_t>(std::max<std::int64_t>(0, *count));
  // countAssets is not given the limit, so it is applied here: 120 counted with a limit of 50
  // gives 50, with 0 it stays 120.
  return query.limit > 0 ? std::min(counted, query.limit) : counted;
}

PHFetchResult<PHAsset> PHAsset::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                                const PHFetchOptions& options) {
  // No identifiers means no assets, settled before the options are read or the library is opened.
  if (identifiers.empty()) return {};
  AssetQuery query;
  query.localIdentifiers = identifiers;
  return run(query, options);
}

PHFetchResult<PHAsset> PHAsset::fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                             const PHFetchOptions& options) {
  // A PHAssetCollection can be constructed with any type and subtype, so both are checked before
  // the subtype goes into the query.
  if (collection.assetCollectionType() != PHAssetCollectionTypeSmartAlbum ||
      !PHAssetCollection::isKnownSmartAlbum(collection.assetCollectionSubtype()))
    return {};
  AssetQuery query;
  query.albumSubtype = collection.assetCollectionSubtype();
  return run(query, options);
}

std::string describe(const std::vector<std::shared_ptr<PHAsset>>& assets) {
  std::string text = "[";
  std::size_t shown = 0;
  for (const auto& asset : assets) {
    // Reached only when an eleventh asset exists: 13 assets print ten and then ", ... 3 more",
    // exactly ten print no tail.
    if (shown == 10) {
      text += ", ... " + std::to_string(assets.size() - shown) + " more";
      break;
    }
    text += (shown ? ", " : "") + (asset ? asset->description() : std::string("nil"));
    ++shown;
  }
  return text + "]";
}

}  // namespace photos
