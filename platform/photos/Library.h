#pragma once
// Library: one photo library on disk, a folder holding the index "Library.sqlite" (SQLite,
// WAL) and the derivatives made at import ("Derivatives/"). Several processes may read and
// write at once: every write is a short IMMEDIATE transaction and readers never block on
// writers (imports themselves take turns, see ImportLock). Thread-safe: one connection per
// Library, guarded by a mutex.
//
// A library this process cannot write (a read-only mount, another user's folder, a full disk)
// opens for reading; every write then fails with the reason. Opening checks the index's
// structure, so a damaged index is refused with a message instead of read as garbage or as
// an empty library; check() looks deeper.
//
// The schema is versioned with PRAGMA user_version; a library made by a newer version of
// this code is refused with a message rather than misread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "foundation/Sqlite.h"
#include "foundation/ThreadAnnotations.h"
#include "photos/AssetRecord.h"

namespace photos {

// Which assets a query selects; empty fields select everything.
struct AssetQuery {
  std::optional<int> mediaType;
  std::optional<std::vector<std::string>> localIdentifiers;
  std::optional<int> albumSubtype;    // members of the smart album
  bool onlyLimitedSelection = false;  // the assets picked for limited access
  bool newestFirst = true;            // by creation date
  std::size_t limit = 0;              // 0: no limit
};

struct LibraryStats {
  std::int64_t images = 0;
  std::int64_t videos = 0;
  std::int64_t selfPortraits = 0;
  std::int64_t depthEffect = 0;
  std::int64_t longExposures = 0;
  std::int64_t limitedSelection = 0;
  std::int64_t bytes = 0;  // originals
  int authorizationStatus = 0;
};

class VELORA_EXPORT Library {
 public:
  static constexpr int kSchemaVersion = 4;
  static constexpr const char* kIndexName = "Library.sqlite";
  static constexpr const char* kDerivativesName = "Derivatives";

  // existingUnchecked: as existing without the structure check, which reads the whole index
  // (about 20 ms at 10,000 assets): for the extensions, whose first request would wait for
  // it; damage still comes back as errors of the reads that meet it.
  // evenDamaged: as existing, but a damaged index is opened as it is (no structure check, no
  // update of an older schema), for check().
  enum class OpenMode { existing, create, existingUnchecked, evenDamaged };
  // Opens the library in `folder`. `existing` fails with a clear message when the folder is
  // missing or holds no index; `create` makes the folder and the index when needed.
  static foundation::Result<std::shared_ptr<Library>> open(const std::filesystem::path& folder, OpenMode mode);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path derivativesFolder() const { return folder_ / kDerivativesName; }
  // Why this library is open for reading only; empty when it can be written.
  const std::string& readOnlyReason() const { return readOnlyReason_; }

  // Reads fail with an Error (a damaged or unreadable index); "not there" is an empty value.
  // The stored authorization status (0 until set); any stored integer comes back as it is.
  foundation::Result<int> authorizationStatus();
  foundation::Status setAuthorizationStatus(int status);

  foundation::Result<std::vector<AssetRecord>> assets(const AssetQuery& query);
  foundation::Result<std::int64_t> countAssets(std::optional<int> mediaType, bool onlyLimitedSelection);
  foundation::Result<std::optional<AssetRecord>> asset(const std::string& localIdentifier);
  // The smart-album subtypes the asset belongs to, in ascending order.
  foundation::Result<std::vector<int>> albumsOf(const std::string& localIdentifier);
  foundation::Result<LibraryStats> stats();

  // Album membership by hand; removing keeps a mark so a later import does not put it back.
  foundation::Status setAlbumMember(int subtype, const std::string& localIdentifier, bool member);
  foundation::Status setLimitedSelection(const std::string& localIdentifier, bool selected);

  // Import support. The asset last indexed from `path`, if any.
  foundation::Result<std::optional<AssetRecord>> assetAtPath(const std::string& path);
  // Adds or updates one asset and its classified albums in one transaction. A hand-made
  // removal from an album wins over the classification.
  foundation::Status storeAsset(const AssetRecord& record, const std::vector<int>& albums);
  // Removes the asset, its album memberships and its limited-access mark from the index. The
  // caller removes its derivative file.
  foundation::Status removeAsset(const std::string& localIdentifier);

  // What check() found: every problem in words, none when the library is sound.
  struct CheckReport {
    std::vector<std::string> problems;
    std::size_t assetsChecked = 0;
  };
  // SQLite's full integrity check of the index, then the library's own: every identifier
  // well formed, every image's derivative present and decodable by `decodable` (given the
  // derivative's path; the caller owns decoding).
  CheckReport check(const std::function<bool(const std::string& derivativePath)>& decodable);

  // Asset fetches served by this library since it was opened (tests and diagnostics).
  std::uint64_t fetchCount() const { return fetches_.load(); }

 private:
  Library(std::filesystem::path folder, std::unique_ptr<foundation::sql::Connection> connection,
          std::string readOnlyReason);
  foundation::Status migrate();
  foundation::Status checkStructure();
  // An error saying why nothing can be written, or ok.
  foundation::Status writable() const REQUIRES(mutex_);
  // The error of a failed statement, naming a damaged index as such.
  foundation::Error failed(const std::string& what, const foundation::sql::Statement& statement) const;
  // The one row `statement` selects, none when it selects nothing.
  foundation::Result<std::optional<AssetRecord>> oneRecord(foundation::sql::Statement& statement) const
      REQUIRES(mutex_);
  AssetRecord readRecord(const foundation::sql::Statement& statement) const;

  std::filesystem::path folder_;
  std::string folderText_;
  std::string readOnlyReason_;
  foundation::Mutex mutex_;
  std::unique_ptr<foundation::sql::Connection> connection_ GUARDED_BY(mutex_);
  std::atomic<std::uint64_t> fetches_{0};
};

}  // namespace photos
