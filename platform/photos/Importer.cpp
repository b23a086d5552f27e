#include "photos/Importer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "foundation/AtomicFile.h"
#include "foundation/Paths.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"
#include "imaging/WorkerPool.h"
#include "photos/ContentHash.h"
#include "photos/Decode.h"
#include "photos/ImportLock.h"
#include "photos/Metadata.h"
#include "photos/VideoInfo.h"

namespace photos {

namespace fs = std::filesystem;

namespace {

// The extension alone chooses between the video and the image path, in upper or lower case:
// "CLIP.MOV" is a video, while a name without an extension goes to importImage().
bool isVideoName(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return extension == ".mp4" || extension == ".mov" || extension == ".m4v" || extension == ".mkv" ||
         extension == ".webm" || extension == ".avi";
}

bool isSupportedLoader(const std::string& loader) {
  // libvips names loaders by class ("VipsForeignLoadJpegBuffer").
  std::string name = loader;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* format : {"jpeg", "png", "heif", "webp"})
    if (name.find(format) != std::string::npos) return true;
  return false;
}

std::string errnoText(int error) { return std::strerror(error); }

// Derivatives are written whole under a temporary name and renamed into place, so no reader
// sees a part; they are not flushed to disk: one lost in a crash is made again by the next
// import of the file, and until then requests fall back to the original. They show the
// user's photos, so they are the user's alone.
foundation::Status writeDerivative(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
  VELORA_TRY(auto file, foundation::AtomicFileWriter::create(target, 0600));
  VELORA_TRY(file.write(bytes));
  return file.commit(foundation::AtomicFileWriter::Durability::replaceable);
}

ImportEvent skipped(const fs::path& file, std::string reason) {
  ImportEvent event;
  event.file = file;
  event.outcome = ImportOutcome::skipped;
  event.reason = std::move(reason);
  return event;
}

ImportEvent failed(const fs::path& file, std::string reason) {
  ImportEvent event = skipped(file, std::move(reason));
  event.outcome = ImportOutcome::failed;
  return event;
}

ImportEvent known(const fs::path& file, std::string identifier, std::string reason) {
  ImportEvent event;
  event.file = file;
  event.outcome = ImportOutcome::alreadyKnown;
  event.localIdentifier = std::move(identifier);
  event.reason = std::move(reason);
  return event;
}

// Identifiers being imported right now in this process: of two files with the same content
// imported at the same time, one is imported and the other is already known.
class Claim {
 public:
  explicit Claim(const std::string& identifier) : identifier_(identifier) {
    foundation::MutexLock lock(mutex());
    held_ = claimed().insert(identifier_).second;
  }
  ~Claim() {
    if (!held_) return;
    foundation::MutexLock lock(mutex());
    claimed().erase(identifier_);
  }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  bool held() const { return held_; }

 private:
  static foundation::Mutex& mutex() {
    static foundation::Mutex instance;
    return instance;
  }
  static std::set<std::string>& claimed() REQUIRES(mutex()) {
    static std::set<std::string> instance;
    return instance;
  }
  std::string identifier_;
  bool held_ = false;
};

// An import's summary as its files are done: one event at a time, from whichever thread
// imported the file. The progress callback is called under the same lock, so its calls never
// overlap.
class Tally {
 public:
  Tally(std::size_t total, const ImportProgress& progress) : total_(total), progress_(progress) {}

  void add(const ImportEvent& event) {
    foundation::MutexLock lock(mutex_);
    switch (event.outcome) {
      case ImportOutcome::imported:
        ++summary_.imported;
        break;
      case ImportOutcome::alreadyKnown:
        ++summary_.alreadyKnown;
        break;
      case ImportOutcome::skipped:
        ++summary_.skipped;
        summary_.skippedFiles.push_back(event);
        break;
      case ImportOutcome::failed:
        ++summary_.failed;
        summary_.skippedFiles.push_back(event);
        break;
    }
    ++done_;
    if (progress_) progress_(event, done_, total_);
  }
  ImportSummary take() {
    foundation::MutexLock lock(mutex_);
    return std::move(summary_);
  }

 private:
  const std::size_t total_;
  const ImportProgress& progress_;
  foundation::Mutex mutex_;
  ImportSummary summary_ GUARDED_BY(mutex_);
  std::size_t done_ GUARDED_BY(mutex_) = 0;
};

foundation::Result<std::vector<std::uint8_t>> readBytes(const fs::path& file, std::int64_t size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return foundation::Error{"unreadable: " + errnoText(errno)};
  // The size comes from the stat() in importFile(), so a file that has shrunk since then gives a
  // short read and is reported as failed.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.gcount() != size) return foundation::Error{"unreadable: the file changed or could not be read whole"};
  return bytes;
}

foundation::Result<std::string> hashFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return foundation::Error{"unreadable: " + errnoText(errno)};
  ContentHash hash;
  std::vector<std::uint8_t> buffer(1 << 20);
  // The last read comes up short and ends the loop, but its gcount() bytes are still hashed: 2.5
  // MiB goes in as 1, 1 and 0.5 MiB. Reaching the end sets eof and fail but not bad, so the check
  // after the loop picks out read errors.
  while (in) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    hash.update(std::span(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) return foundation::Error{"unreadable: read error"};
  return hash.localIdentifier();
}

// A known identifier: the file is already known, and if the asset's old file is gone the
// asset now points at this one.
ImportEvent alreadyHeld(Library& library, const AssetRecord& existing, const AssetRecord& fresh, const fs::path& file) {
  std::error_code ec;
  // The paths tell three cases apart. A different path whose file is gone is a move, and the asset
  // keeps its identifier. The same path has its size and time refreshed. A different path that
  // still exists is a copy, and the index stays as it is.
  if (existing.originalPath != fresh.originalPath && !fs::exists(existing.originalPath, ec)) {
    AssetRecord moved = existing;
    moved.originalPath = fresh.originalPath;
    moved.fileSize = fresh.fileSize;
    moved.fileModified = fresh.fileModified;
    if (auto stored = library.storeAsset(moved, {}); !stored)
      return failed(file, "cannot write the index: " + stored.error().message);
    return known(file, existing.localIdentifier, "moved from " + existing.originalPath);
  }
  if (existing.originalPath == fresh.originalPath) {
    // Same content, new file time (touched or copied back): remember the time for next run.
    AssetRecord touched = existing;
    touched.fileSize = fresh.fileSize;
    touched.fileModified = fresh.fileModified;
    (void)library.storeAsset(touched, {});
    return known(file, existing.localIdentifier, "same content as before");
  }
  return known(file, existing.localIdentifier, "same content as " + existing.originalPath);
}

ImportEvent importVideo(Library& library, const fs::path& file, AssetRecord record) {
  auto identifier = hashFile(file);
  if (!identifier) return failed(file, identifier.error().message);
  record.localIdentifier = *identifier;
  Claim claim(record.localIdentifier);
  if (!claim.held()) return known(file, record.localIdentifier, "same content as another file of this import");
  auto existing = library.asset(record.localIdentifier);
  if (!existing) return failed(file, existing.error().message);
  if (*existing) return alreadyHeld(library, **existing, record, file);
  auto info = readVideoInfo(file);
  if (!info) return skipped(file, info.error().message);
  record.mediaType = PHAssetMediaTypeVideo;
  record.pixelWidth = info->width;
  record.pixelHeight = info->height;
  record.duration = info->duration;
  if (info->creationTime) record.creationDate = info->creationTime;
  if (auto stored = library.storeAsset(record, {}); !stored)
    return failed(file, "cannot write the index: " + stored.error().message);
  ImportEvent event;
  event.file = file;
  event.outcome = ImportOutcome::imported;
  event.localIdentifier = record.localIdentifier;
  return event;
}

ImportEvent importImage(Library& library, const fs::path& file, AssetRecord record, const ImportOptions& options) {
  auto bytes = readBytes(file, record.fileSize);
  if (!bytes) return failed(file, bytes.error().message);
  std::span<const std::uint8_t> data(*bytes);

  auto header = readPictureHeader(data);
  if (!header) {
    if (header.error().message == kNotAPicture) return skipped(file, "not a photo or video");
    return skipped(file, "truncated or corrupt picture (" + header.error().message + ")");
  }
  if (!isSupportedLoader(header->loader))
    return skipped(file, "not a photo or video this library takes (" + header->loader + ")");
  if (static_cast<std::int64_t>(header->width) * header->height > options.maxPixels)
    return skipped(file, "over the pixel limit (" + std::to_string(header->width) + " x " +
                             std::to_string(header->height) + " pixels, at most " + std::to_string(options.maxPixels) +
                             ")");

  record.localIdentifier = localIdentifierForBytes(data);
  Claim claim(record.localIdentifier);
  if (!claim.held()) return known(file, record.localIdentifier, "same content as another file of this import");
  // An asset of this file whose derivative was let go (by an update of the library) has it made again.
  auto existing = library.asset(record.localIdentifier);
  if (!existing) return failed(file, existing.error().message);
  if (*existing && !((*existing)->originalPath == record.originalPath && (*existing)->derivativePath.empty()))
    return alreadyHeld(library, **existing, record, file);

  auto derivative = makeDerivative(data, kDerivativeLongSide);
  if (!derivative) return skipped(file, "truncated or corrupt picture (" + derivative.error().message + ")");

  PhotoMetadata metadata = readPhotoMetadata(data);
  record.mediaType = PHAssetMediaTypeImage;
  record.pixelWidth = header->width;
  record.pixelHeight = header->height;
  if (metadata.dateTimeOriginal)
    record.creationDate = metadata.dateTimeOriginal;
  else if (metadata.containerDate)
    record.creationDate = metadata.containerDate;

  std::string name = record.localIdentifier.substr(0, 36);
  fs::path target = library.derivativesFolder() / name.substr(0, 2) / (name + ".jpg");
  // The derivatives show the user's photos: their folders are the user's alone.
  if (::mkdir(target.parent_path().c_str(), 0700) != 0 && errno != EEXIST)
    if (auto made = foundation::makePrivateFolder(target.parent_path(), {}); !made)
      return failed(file, "cannot write the derivative: " + made.error().message);
  if (auto written = writeDerivative(target, derivative->jpeg); !written)
    return failed(file, "cannot write the derivative: " + written.error().message);
  record.derivativePath = target.string();
  record.derivativeWidth = derivative->width;
  record.derivativeHeight = derivative->height;

  std::vector<int> albums;
  if (metadata.frontCamera) albums.push_back(PHAssetCollectionSubtypeSmartAlbumSelfPortraits);
  if (metadata.depth) albums.push_back(PHAssetCollectionSubtypeSmartAlbumDepthEffect);
  if (metadata.exposureTime && *metadata.exposureTime >= 1.0)
    albums.push_back(PHAssetCollectionSubtypeSmartAlbumLongExposures);
  if (auto stored = library.storeAsset(record, albums); !stored) {
    // No row points at the derivative: it would only take room.
    std::error_code ec;
    fs::remove(target, ec);
    return failed(file, "cannot write the index: " + stored.error().message);
  }
  ImportEvent event;
  event.file = file;
  event.outcome = ImportOutcome::imported;
  event.localIdentifier = record.localIdentifier;
  return event;
}

struct Walk {
  fs::path root;  // the folder imported, with its links resolved
  std::vector<fs::path> files;
  std::vector<ImportEvent> skipped;
};

// Collects the regular files under `folder`, leaving out the library's own files. Symbolic
// links are followed to what lies inside the folder imported (a link elsewhere would bring in
// files the user did not name: a link to a parent brings in the whole disk), each directory
// once (a link back up the tree is reported, not followed).
void walk(const fs::path& folder, const Library& library, std::set<std::pair<dev_t, ino_t>>& visited, Walk& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    out.skipped.push_back(failed(folder, "unreadable folder: " + ec.message()));
    return;
  }
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::string name = entry.filename().string();
    if (entry == library.derivativesFolder() || name.rfind(Library::kIndexName, 0) == 0 ||
        (name == ImportLock::kFileName && entry.parent_path() == library.folder()))
      continue;
    struct stat link {};
    if (::lstat(entry.c_str(), &link) != 0) {
      out.skipped.push_back(failed(entry, "unreadable: " + errnoText(errno)));
      continue;
    }
    if (S_ISLNK(link.st_mode)) {
      fs::path target = fs::canonical(entry, ec);
      if (!ec && !foundation::isInside(target, out.root) && target != out.root) {
        out.skipped.push_back(skipped(entry, "symbolic link to " + target.string() + ", outside the folder imported"));
        continue;
      }
    }
    struct stat info {};
    if (::stat(entry.c_str(), &info) != 0) {
      int error = errno;
      if (error == ELOOP || error == ENOENT)
        out.skipped.push_back(skipped(entry, error == ELOOP ? "symbolic link loop" : "broken symbolic link"));
      else
        out.skipped.push_back(failed(entry, "unreadable: " + errnoText(error)));
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (!visited.insert({info.st_dev, info.st_ino}).second) {
        out.skipped.push_back(skipped(entry, "symbolic link loop (folder already visited)"));
        continue;
      }
      walk(entry, library, visited, out);
    } else if (S_ISREG(info.st_mode)) {
      out.files.push_back(entry);
    }
  }
}

// Derivatives left half-written by an import that was killed. Only the holder of the import
// lock may remove them (another import may be writing its own), so it is asked for.
void removePartialDerivatives(const Library& library, const ImportLock&) {
  std::error_code ec;
  std::vector<fs::path> partial;
  for (fs::recursive_directory_iterator it(library.derivativesFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(foundation::kPartialWriteMark) != std::string::npos)
      partial.push_back(it->path());
  for (const auto& file : partial) fs::remove(file, ec);
}

// Removes the assets whose original lay inside `root` and is gone, with their derivatives.
// Runs after the files were imported, so a file that moved within the folder has already
// taken its asset along.
std::size_t removeVanished(Library& library, const fs::path& root) {
  auto records = library.assets({});
  if (!records) return 0;
  std::size_t removed = 0;
  for (const auto& record : *records) {
    if (!foundation::isInside(record.originalPath, root)) continue;
    struct stat info {};
    if (::lstat(record.originalPath.c_str(), &info) == 0 || errno != ENOENT) continue;
    if (!library.removeAsset(record.localIdentifier)) continue;
    std::error_code ec;
    if (!record.derivativePath.empty()) fs::remove(record.derivativePath, ec);
    ++removed;
  }
  return removed;
}

}  // namespace

ImportEvent importFile(Library& library, const fs::path& file, const ImportOptions& options) {
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec).lexically_normal();
  if (ec) return failed(file, "cannot resolve: " + ec.message());
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0) {
    int error = errno;
    return error == ELOOP ? skipped(file, "symbolic link loop") : failed(file, "unreadable: " + errnoText(error));
  }
  if (!S_ISREG(info.st_mode)) return skipped(file, "not a regular file");
  if (info.st_size == 0) return skipped(file, "empty file");
  if (info.st_size > options.maxFileBytes) return skipped(file, "file too large");
  if (::access(absolute.c_str(), R_OK) != 0) return failed(file, "unreadable: " + errnoText(errno));

  AssetRecord record;
  record.originalPath = absolute.string();
  record.fileSize = info.st_size;
  record.fileModified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  record.creationDate = foundation::Date{static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9};

  auto indexed = library.assetAtPath(record.originalPath);
  if (!indexed) return failed(file, indexed.error().message);
  if (const auto& existing = *indexed;
      existing && existing->fileSize == record.fileSize && existing->fileModified == record.fileModified &&
      !(existing->mediaType == PHAssetMediaTypeImage && existing->derivativePath.empty()))
    return known(file, existing->localIdentifier, "indexed before");

  if (isVideoName(absolute)) return importVideo(library, absolute, std::move(record));
  ImportEvent event = importImage(library, absolute, std::move(record), options);
  event.file = file;
  return event;
}

foundation::Result<ImportSummary> importFolder(Library& library, const fs::path& folder, const ImportOptions& options,
                                               const ImportProgress& progress) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return foundation::Error{"nothing to import: " + folder.string() + " does not exist"};
  if (!fs::is_directory(folder, ec))
    return foundation::Error{"nothing to import: " + folder.string() + " is not a folder"};

  VELORA_TRY(auto importLock, ImportLock::take(library.folder(), options.waitForOtherImport ? ImportLock::Wait::yes
                                                                                            : ImportLock::Wait::no));
  if (options.sameFolder) VELORA_TRY(checkSameFolder(folder, *options.sameFolder));
  removePartialDerivatives(library, importLock);

  Walk found;
  fs::path root = fs::absolute(folder, ec).lexically_normal();
  if (!root.empty() && root.filename().empty()) root = root.parent_path();
  found.root = fs::canonical(root, ec);
  std::set<std::pair<dev_t, ino_t>> visited;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) visited.insert({info.st_dev, info.st_ino});
  walk(root, library, visited, found);

  Tally tally(found.files.size() + found.skipped.size(), progress);
  for (const auto& event : found.skipped) tally.add(event);
  // Files are independent: a few threads of the imaging pool (and this one) read, decode and
  // index them at once; each file is still committed on its own, and events are accounted one
  // at a time.
  imaging::WorkerPool::shared().parallelFor(
      found.files.size(), 1,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) tally.add(importFile(library, found.files[i], options));
      },
      std::max<std::size_t>(1, options.threads));
  // A folder swapped while its files were read: what lies under its name now is not the
  // folder's, so nothing is removed for it.
  if (options.sameFolder) VELORA_TRY(checkSameFolder(folder, *options.sameFolder));
  ImportSummary summary = tally.take();
  // Both the path as named and as resolved: originals are stored under the name they were
  // found by.
  summary.removed = removeVanished(library, root);
  if (found.root != root) summary.removed += removeVanished(library, found.root);
  return summary;
}

}  // namespace photos
