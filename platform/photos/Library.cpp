/*
 * Keeps the index of a photo library in an SQLite database inside the library's folder and answers
 * fetches, counts and edits from it. open() finds out whether the index can be written, opens it
 * and, depending on the mode, checks its pages and updates its schema. Outside create mode a
 * library that cannot be written still opens for reading, and writable() then refuses the edits.
 * Methods that use the connection hold mutex_ meanwhile; helpers such as failed(), oneRecord() and
 * readRecord() take no lock themselves. storeAsset() keeps paths inside the folder relative, and
 * readRecord() joins them to the folder again.
 */
#include "photos/Library.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "foundation/Paths.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"

namespace photos {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;
using foundation::Status;

namespace {

// Version 1, the base that the later steps build on. Paths are BLOB columns, and SQLite never
// finds a blob equal to a text, so they have to be bound with bindBlob() both when written and
// when searched for. In album_members a row with member = 0 is a stored "no", which is not the
// same as having no row.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS assets(
  local_identifier TEXT PRIMARY KEY,
  media_type INTEGER NOT NULL,
  pixel_width INTEGER NOT NULL,
  pixel_height INTEGER NOT NULL,
  creation_date REAL NOT NULL,
  duration REAL NOT NULL DEFAULT 0,
  original_path BLOB NOT NULL,
  file_size INTEGER NOT NULL,
  file_modified INTEGER NOT NULL,
  derivative_path BLOB,
  derivative_width INTEGER NOT NULL DEFAULT 0,
  derivative_height INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS assets_by_date ON assets(creation_date DESC, local_identifier);
CREATE INDEX IF NOT EXISTS assets_by_path ON assets(original_path);
CREATE TABLE IF NOT EXISTS album_members(
  subtype INTEGER NOT NULL,
  local_identifier TEXT NOT NULL REFERENCES assets(local_identifier) ON DELETE CASCADE,
  member INTEGER NOT NULL,
  by_hand INTEGER NOT NULL,
  PRIMARY KEY(subtype, local_identifier));
CREATE TABLE IF NOT EXISTS limited_selection(
  local_identifier TEXT PRIMARY KEY REFERENCES assets(local_identifier) ON DELETE CASCADE);
)sql";

// Version 2: the newest-images fetch reads every column it needs from one index.
constexpr const char* kVersion2 = R"sql(
DROP INDEX IF EXISTS assets_by_type_date;
CREATE INDEX IF NOT EXISTS assets_by_type_date_covering ON assets(media_type, creation_date DESC, local_identifier,
  pixel_width, pixel_height, duration, original_path, file_size, file_modified, derivative_path, derivative_width,
  derivative_height);
)sql";

// Version 3: how many assets of each media type the library holds, kept by triggers, so the
// lock-screen counts are one row read instead of a walk over every asset.
constexpr const char* kVersion3 = R"sql(
CREATE TABLE IF NOT EXISTS asset_counts(
  media_type INTEGER PRIMARY KEY,
  n INTEGER NOT NULL);
DELETE FROM asset_counts;
INSERT INTO asset_counts(media_type, n) SELECT media_type, count(*) FROM assets GROUP BY media_type;
CREATE TRIGGER IF NOT EXISTS asset_counts_insert AFTER INSERT ON assets BEGIN
  INSERT INTO asset_counts(media_type, n) VALUES(NEW.media_type, 1)
    ON CONFLICT(media_type) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS asset_counts_delete AFTER DELETE ON assets BEGIN
  UPDATE asset_counts SET n = n - 1 WHERE media_type = OLD.media_type;
END;
CREATE TRIGGER IF NOT EXISTS asset_counts_update AFTER UPDATE OF media_type ON assets
  WHEN OLD.media_type <> NEW.media_type BEGIN
  UPDATE asset_counts SET n = n - 1 WHERE media_type = OLD.media_type;
  INSERT INTO asset_counts(media_type, n) VALUES(NEW.media_type, 1)
    ON CONFLICT(media_type) DO UPDATE SET n = n + 1;
END;
)sql";

// Version 4: derivatives are made in sRGB from the photo's colour profile, where earlier ones
// kept the numbers as stored. The old ones are let go: requests are served from the originals
// until the next import makes each derivative again.
constexpr const char* kVersion4 = R"sql(
UPDATE assets SET derivative_path = NULL, derivative_width = 0, derivative_height = 0
  WHERE derivative_path IS NOT NULL;
)sql";

// readRecord() reads these columns by position, 0 to 11, so a change of order or number here needs
// the same change there. The "a." prefix makes each query that uses the list name the assets table
// "a"; it also keeps local_identifier unambiguous in the joins.
constexpr const char* kColumns =
    "a.local_identifier, a.media_type, a.pixel_width, a.pixel_height, a.creation_date, a.duration, "
    "a.original_path, a.file_size, a.file_modified, a.derivative_path, a.derivative_width, a.derivative_height";

// "UUID/L0/001" with an upper-case hexadecimal UUID, as ContentHash makes them.
bool isWellFormedIdentifier(const std::string& identifier) {
  // An X stands for one hexadecimal digit; the other characters have to match as they are. The
  // length is compared first, so the loop can index both strings alike.
  static constexpr std::string_view kPattern = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX/L0/001";
  if (identifier.size() != kPattern.size()) return false;
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    char c = identifier[i];
    // Lower-case digits do not fit: "0A..." passes its first two places, "0a..." fails at the
    // second.
    bool fits = kPattern[i] == 'X' ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') : c == kPattern[i];
    if (!fits) return false;
  }
  return true;
}

}  // namespace

// folderText_ is built from the member folder_, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so folder_ has to stay declared
// before folderText_.
Library::Library(fs::path folder, std::unique_ptr<foundation::sql::Connection> connection, std::string readOnlyReason)
    : folder_(std::move(folder)),
      folderText_(folder_.string()),
      readOnlyReason_(std::move(readOnlyReason)),
      connection_(std::move(connection)) {}

namespace {

using Access = foundation::sql::OpenOptions::Access;
using Step = foundation::sql::Statement::Step;

// Why this process cannot write `path`; empty when it can.
std::string unwritable(const fs::path& path) {
  // Asks the system instead of reading the mode bits, so a read-only mount is noticed too. errno
  // is read straight after the call, before anything else can change it.
  if (::access(path.c_str(), W_OK) == 0) return "";
  return errno == EROFS ? "it is on a read-only file system"
                        : std::string("it cannot be written: ") + std::strerror(errno);
}

// Reads map the file instead of copying pages through read calls; the cache keeps a large
// index warm between fetches.
constexpr const char* kReadPragmas = "PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384;";

// Opens the index for reading and writing; without `create` a missing file is an error and is not
// made. SQLite keeps foreign_keys per connection and has it off by default, so it is switched on
// here: the ON DELETE CASCADE clauses, and with them the clean-up of album and selection rows,
// depend on it.
Result<std::unique_ptr<foundation::sql::Connection>> openForWriting(const fs::path& index, bool create) {
  foundation::sql::OpenOptions options;
  options.access = create ? Access::readWriteCreate : Access::readWrite;
  auto opened = foundation::sql::Connection::open(index, options);
  if (!opened) return Error{"cannot open " + index.string() + ": " + opened.error().message};
  auto connection = std::move(*opened);
  // The journal mode needs a lock; a busy database is retried by the busy timeout.
  auto journal = connection->exec(std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; ") +
                                  "PRAGMA foreign_keys=ON; " + kReadPragmas);
  if (!journal) return Error{"cannot open " + index.string() + ": " + journal.error().message};
  return connection;
}

// A reader of a library it cannot write. A WAL index is read through its shared-memory file;
// where that cannot be made (a read-only folder no writer has open, a full disk), the file is
// read as it stands on disk, without locks.
Result<std::unique_ptr<foundation::sql::Connection>> openForReading(const fs::path& index) {
  // Holds the reason of the last attempt that failed, which is the one reported when neither way
  // of opening works.
  std::string why;
  for (Access access : {Access::readOnly, Access::readOnlyImmutable}) {
    foundation::sql::OpenOptions options;
    options.access = access;
    auto opened = foundation::sql::Connection::open(index, options);
    if (!opened) {
      why = opened.error().message;
      continue;
    }
    auto connection = std::move(*opened);
    // SQLite does not read the file when it opens it, so a small query shows whether this way of
    // access really works. A failure here moves on to the next way.
    auto probe = connection->integer("SELECT count(*) FROM sqlite_master");
    if (probe) {
      (void)connection->exec(kReadPragmas);
      return connection;
    }
    why = probe.error().message;
    // Reading the same damaged pages without locks would not help, so the damage is reported at
    // once.
    if (connection->lastFailure() == foundation::sql::Failure::corrupt) break;
  }
  return Error{"cannot read " + index.string() + ": " + why};
}

}  // namespace

// Opens the library in `folder` in three stages: the folder and index are looked at, a connection
// is made (for writing if possible, else for reading), and the index is checked and migrated. In
// create mode anything that prevents writing is an error; the other modes fall back to reading.
// existingUnchecked skips the page check but still migrates, and evenDamaged skips both.
Result<std::shared_ptr<Library>> Library::open(const fs::path& folder, OpenMode mode) {
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec).lexically_normal();
  if (ec) return Error{"cannot resolve the library folder " + folder.string() + ": " + ec.message()};
  // "photos/lib/" keeps its trailing slash when normalised and so has an empty file name; the
  // parent path is the same folder without the slash. Stored paths are later joined as folder +
  // "/" + path, which would double it.
  if (!absolute.empty() && absolute.filename().empty()) absolute = absolute.parent_path();
  fs::path index = absolute / kIndexName;
  // Looked up before create mode makes the folder, so it tells whether an index was there already.
  bool exists = fs::exists(index, ec);
  if (mode != OpenMode::create) {
    if (!fs::exists(absolute, ec))
      return Error{"no photo library at " + absolute.string() + ": the folder does not exist"};
    if (!fs::is_directory(absolute, ec))
      return Error{"no photo library at " + absolute.string() + ": it is not a folder"};
    if (!exists)
      return Error{"not a photo library: " + absolute.string() + " holds no " + kIndexName +
                   " (make one with `photo-library import FOLDER --library DIR`)"};
  } else {
    // The index and the derivatives show the user's photos: the library is the user's alone
    // where this makes it (a folder that was there keeps its mode).
    if (auto made = foundation::makePrivateFolder(absolute / kDerivativesName, {}); !made)
      return Error{"cannot create the photo library " + absolute.string() + ": " + made.error().message};
  }
  // SQLite writes beside the index (its WAL and shared-memory files), so the folder must be
  // writable as well as the index.
  std::string readOnly = unwritable(absolute);
  // An index that does not exist yet has no permissions to ask about; only the folder counts then.
  if (readOnly.empty() && exists) readOnly = unwritable(index);
  if (!readOnly.empty() && mode == OpenMode::create)
    return Error{"cannot write the photo library " + absolute.string() + ": " + readOnly};

  std::unique_ptr<foundation::sql::Connection> connection;
  if (readOnly.empty()) {
    auto opened = openForWriting(index, mode == OpenMode::create);
    // A caller that wants to create or fill a library has no use for a reader, so the error goes
    // straight back.
    if (!opened && mode == OpenMode::create) return opened.error();
    if (opened) {
      connection = std::move(*opened);
      auto probe = connection->integer("SELECT count(*) FROM sqlite_master");
      // The open may succeed while the first read fails. Outside create mode such a connection is
      // dropped for a reader, with the message kept as the read-only reason. A corrupt index keeps
      // its connection, because a reader would meet the same damage and checkStructure() can then
      // describe it.
      if (!probe && connection->lastFailure() != foundation::sql::Failure::corrupt && mode != OpenMode::create) {
        readOnly = probe.error().message;
        connection.reset();
      }
    } else {
      // A full disk leaves no room for the WAL's shared-memory file: what is there can still
      // be read.
      readOnly = opened.error().message;
    }
  }
  if (!connection) {
    // Reached with `readOnly` set, either by the permission tests or by a failed attempt to open
    // for writing, so the library made below refuses edits.
    VELORA_TRY(connection, openForReading(index));
  }
  std::shared_ptr<Library> library(new Library(absolute, std::move(connection), readOnly));
  // Returned as it is, so that check() can list the problems of an index the other modes would
  // refuse. Its schema may be of any version here.
  if (mode == OpenMode::evenDamaged) return library;
  if (mode != OpenMode::existingUnchecked) {
    VELORA_TRY(library->checkStructure());
  }
  // Comes after the page check, so that in the checked modes no schema change is written into a
  // damaged file.
  VELORA_TRY(library->migrate());
  return library;
}

// The gate of the methods that change the index: they call it before they prepare a write, so a
// library open for reading answers with the reason found at opening instead of a bare SQLite
// error.
Status Library::writable() const {
  if (readOnlyReason_.empty()) return foundation::okStatus();
  return Error{"the photo library " + folderText_ + " is open for reading only: " + readOnlyReason_};
}

// Turns a failed statement into an Error. Corruption found in the middle of a query is told apart,
// so the user is pointed to the damaged index and not just given SQLite's message.
Error Library::failed(const std::string& what, const foundation::sql::Statement& statement) const {
  if (statement.failure() == foundation::sql::Failure::corrupt)
    return Error{what + ": the index " + (folder_ / kIndexName).string() + " is damaged (" + statement.error() +
                 "); `photo-library check` tells more"};
  return Error{what + ": " + statement.error()};
}

// The index's pages and their links, checked as it opens, so a damaged file is an error
// instead of garbled or missing rows.
Status Library::checkStructure() {
  foundation::MutexLock lock(mutex_);
  auto statement = connection_->prepare("PRAGMA quick_check(1)");
  std::string result;
  if (statement && statement->step() == Step::row) result = statement->text(0);
  if (statement && result == "ok") return foundation::okStatus();
  std::string why = !statement ? statement.error().message : !result.empty() ? result : statement->error();
  return Error{"the photo library index " + (folder_ / kIndexName).string() + " is damaged (" + why +
               "); `photo-library check` tells more"};
}

Status Library::migrate() {
  foundation::MutexLock lock(mutex_);
  // Read without a transaction first: an up-to-date library, the usual case, then opens without
  // taking the write lock, and one open for reading only can pass.
  std::int64_t version = connection_->userVersion();
  if (version == kSchemaVersion) return foundation::okStatus();
  if (version > kSchemaVersion)
    return Error{"the photo library " + folder_.string() + " was made by a newer version (schema " +
                 std::to_string(version) + ", this one reads " + std::to_string(kSchemaVersion) + ")"};
  if (version < 0) return Error{"not a photo library: " + (folder_ / kIndexName).string() + " is no SQLite database"};
  // An older schema cannot simply be read as it is: countAssets(), for one, needs the asset_counts
  // table that version 3 brings.
  if (!readOnlyReason_.empty())
    return Error{"the photo library " + folder_.string() + " needs an update of its index (schema " +
                 std::to_string(version) + " to " + std::to_string(kSchemaVersion) +
                 ") but is open for reading only: " + readOnlyReason_};
  // All steps and the new version number share one transaction. A step that fails returns before
  // commit(), so the index is not left between two versions.
  foundation::sql::Transaction transaction(*connection_);
  if (!transaction.began())
    return Error{"cannot prepare the photo library " + folder_.string() + ": " + transaction.error()};
  // Another process may have migrated while we waited for the write lock.
  if (connection_->userVersion() == kSchemaVersion) return transaction.commit();
  // The steps below have to start from the version seen under the write lock, not from the one
  // read before waiting for it.
  version = connection_->userVersion();
  // Each step tests the version the index started with, so an old one passes through all that it
  // lacks. From version 2, steps 3 and 4 run; from 0, a new file, steps 1 to 3 run.
  if (version < 1) {
    auto created = connection_->exec(kSchema);
    if (!created) return Error{"cannot prepare the photo library " + folder_.string() + ": " + created.error().message};
  }
  if (version < 2) {
    auto indexed = connection_->exec(kVersion2);
    if (!indexed) return Error{"cannot update the photo library " + folder_.string() + ": " + indexed.error().message};
  }
  if (version < 3) {
    auto counted = connection_->exec(kVersion3);
    if (!counted) return Error{"cannot update the photo library " + folder_.string() + ": " + counted.error().message};
  }
  // A new index has no assets and so no derivatives to let go, hence the lower bound.
  if (version >= 1 && version < 4) {
    auto remade = connection_->exec(kVersion4);
    if (!remade) return Error{"cannot update the photo library " + folder_.string() + ": " + remade.error().message};
  }
  VELORA_TRY(connection_->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion)));
  return transaction.commit();
}

Result<int> Library::authorizationStatus() {
  // The lock is declared before the statement here and in the other methods. Locals are destroyed
  // in reverse order, so the statement is gone before another thread can get at the connection.
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(auto statement, connection_->prepare("SELECT value FROM settings WHERE key = 'authorization_status'"));
  switch (statement.step()) {
    case Step::row:
      return static_cast<int>(statement.integer(0));
    // No row means the status was never set; that reads as 0 and is not an error.
    case Step::done:
      return 0;
    case Step::failed:
      break;
  }
  return failed("cannot read the photo library's authorization", statement);
}

Status Library::setAuthorizationStatus(int status) {
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(writable());
  VELORA_TRY(auto statement, connection_->prepare("INSERT INTO settings(key, value) VALUES('authorization_status', ?) "
                                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  statement.bind(1, static_cast<std::int64_t>(status));
  return statement.run();
}

// Steps a statement that finds at most one asset of interest: a row gives the record, no row an
// empty optional, and a failed step an Error. "Not found" and "could not look" thus stay apart for
// asset() and assetAtPath(). The caller holds mutex_.
Result<std::optional<AssetRecord>> Library::oneRecord(foundation::sql::Statement& statement) const {
  switch (statement.step()) {
    case Step::row:
      return std::optional<AssetRecord>(readRecord(statement));
    case Step::done:
      return std::optional<AssetRecord>();
    case Step::failed:
      break;
  }
  return failed("cannot read the photo library", statement);
}

// Builds a record from the current row of a query that selects kColumns. It does not judge the
// values: assets() and check() test the identifier themselves.
AssetRecord Library::readRecord(const foundation::sql::Statement& statement) const {
  AssetRecord record;
  record.localIdentifier = statement.text(0);
  record.mediaType = static_cast<int>(statement.integer(1));
  record.pixelWidth = static_cast<long>(statement.integer(2));
  record.pixelHeight = static_cast<long>(statement.integer(3));
  record.creationDate = foundation::Date{statement.number(4)};
  record.duration = statement.number(5);
  // Plain string joins: a fetch reads up to a thousand rows and path objects cost more.
  std::string original = statement.text(6);
  // The leading slash tells the two stored forms apart. In a library at /lib, "a/x.jpg" becomes
  // "/lib/a/x.jpg", while "/photos/x.jpg", an original outside the library, stays as it is.
  record.originalPath = !original.empty() && original[0] == '/' ? std::move(original) : folderText_ + "/" + original;
  record.fileSize = statement.integer(7);
  record.fileModified = statement.integer(8);
  // Without a derivative the path stays empty, which storeAsset() turns back into NULL and check()
  // reports for images.
  if (!statement.isNull(9)) record.derivativePath = folderText_ + "/" + statement.text(9);
  record.derivativeWidth = static_cast<long>(statement.integer(10));
  record.derivativeHeight = static_cast<long>(statement.integer(11));
  return record;
}

// Fetches the assets that meet all the conditions set in `query`; those left unset put no
// restriction on the result. The text is put together before the lock is taken, then the values
// are bound in the order in which their placeholders appear in it.
Result<std::vector<AssetRecord>> Library::assets(const AssetQuery& query) {
  // The query is built from fixed fragments only; every value is a bound parameter.
  std::string sqlText = std::string("SELECT ") + kColumns + " FROM assets a";
  if (query.albumSubtype)
    sqlText +=
        " JOIN album_members m ON m.local_identifier = a.local_identifier AND m.subtype = :album AND m.member = 1";
  if (query.onlyLimitedSelection) sqlText += " JOIN limited_selection l ON l.local_identifier = a.local_identifier";
  std::vector<std::string> where;
  if (query.mediaType) where.push_back("a.media_type = :type");
  if (query.localIdentifiers) {
    // Three identifiers give "?, ?, ?". A list that is set but empty gives "IN ()", which SQLite
    // accepts and which matches nothing, unlike a list that is not set. An identifier named twice
    // still yields one row, and the rows come in date order, not in the order of the list.
    std::string list;
    for (std::size_t i = 0; i < query.localIdentifiers->size(); ++i) list += (i ? ", ?" : "?");
    where.push_back("a.local_identifier IN (" + list + ")");
  }
  for (std::size_t i = 0; i < where.size(); ++i) sqlText += (i ? " AND " : " WHERE ") + where[i];
  // The identifier settles equal dates, so the order is the same on each fetch. It is reversed
  // along with the date: A and B of the same second come as A, B newest first and as B, A oldest
  // first, so one order is exactly the other backwards.
  sqlText += query.newestFirst ? " ORDER BY a.creation_date DESC, a.local_identifier"
                               : " ORDER BY a.creation_date ASC, a.local_identifier DESC";
  if (query.limit > 0) sqlText += " LIMIT :limit";

  foundation::MutexLock lock(mutex_);
  ++fetches_;
  VELORA_TRY(auto statement, connection_->prepare(sqlText));
  // SQLite numbers named and plain placeholders alike as it meets them: :album in the join, then
  // :type, the identifiers and :limit. With an album, a type and two identifiers they are 1, 2, 3
  // and 4, and the limit is 5. A new condition has to be bound at the place it has in the text.
  int index = 1;
  if (query.albumSubtype) statement.bind(index++, static_cast<std::int64_t>(*query.albumSubtype));
  if (query.mediaType) statement.bind(index++, static_cast<std::int64_t>(*query.mediaType));
  if (query.localIdentifiers)
    for (const auto& identifier : *query.localIdentifiers) statement.bind(index++, std::string_view(identifier));
  if (query.limit > 0) statement.bind(index++, static_cast<std::int64_t>(query.limit));
  std::vector<AssetRecord> records;
  Step step;
  while ((step = statement.step()) == Step::row) {
    records.push_back(readRecord(statement));
    // One garbled identifier fails the whole fetch, so no caller gets a partial list that looks
    // complete.
    if (!isWellFormedIdentifier(records.back().localIdentifier))
      return Error{"photo library fetch failed: the index " + (folder_ / kIndexName).string() +
                   " is damaged (an asset's identifier is garbled); `photo-library check` tells more"};
  }
  if (step == Step::failed) return failed("photo library fetch failed", statement);
  return records;
}

// Counts all assets, those of one media type, those in the limited selection, or both conditions
// together. At most one placeholder is in the text, so the media type is always parameter 1.
Result<std::int64_t> Library::countAssets(std::optional<int> mediaType, bool onlyLimitedSelection) {
  std::string sqlText = "SELECT count(*) FROM assets a";
  if (mediaType && !onlyLimitedSelection) {
    // An aggregate returns a row even when nothing matches, so a media type the library never held
    // counts as 0 and does not end up as a failure below. The stored counts know nothing of the
    // limited selection, which is why that case walks the join.
    sqlText = "SELECT coalesce(max(n), 0) FROM asset_counts WHERE media_type = ?";
  } else {
    if (onlyLimitedSelection) sqlText += " JOIN limited_selection l ON l.local_identifier = a.local_identifier";
    if (mediaType) sqlText += " WHERE a.media_type = ?";
  }
  foundation::MutexLock lock(mutex_);
  ++fetches_;
  VELORA_TRY(auto statement, connection_->prepare(sqlText));
  if (mediaType) statement.bind(1, static_cast<std::int64_t>(*mediaType));
  if (statement.step() == Step::row) return statement.integer(0);
  return failed("cannot count the photo library's assets", statement);
}

Result<std::optional<AssetRecord>> Library::asset(const std::string& localIdentifier) {
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(auto statement,
             connection_->prepare(std::string("SELECT ") + kColumns + " FROM assets a WHERE a.local_identifier = ?"));
  statement.bind(1, std::string_view(localIdentifier));
  return oneRecord(statement);
}

// The album subtypes the asset belongs to, in ascending order. Rows with member = 0 are left out,
// and an unknown identifier gives an empty list, not an error.
Result<std::vector<int>> Library::albumsOf(const std::string& localIdentifier) {
  foundation::MutexLock lock(mutex_);
  std::vector<int> albums;
  VELORA_TRY(auto statement,
             connection_->prepare(
                 "SELECT subtype FROM album_members WHERE local_identifier = ? AND member = 1 ORDER BY subtype"));
  statement.bind(1, std::string_view(localIdentifier));
  Step step;
  while ((step = statement.step()) == Step::row) albums.push_back(static_cast<int>(statement.integer(0)));
  if (step == Step::failed) return failed("cannot read the albums of " + localIdentifier, statement);
  return albums;
}

Result<LibraryStats> Library::stats() {
  LibraryStats stats;
  foundation::MutexLock lock(mutex_);
  foundation::sql::Connection& connection = *connection_;
  std::optional<Error> error;
  // Runs a query that yields a single number. The first failure is kept in `error` and later calls
  // return 0 without touching the index, so the list below needs no test after each line; stats()
  // then returns the error and drops the zeros.
  auto scalar = [&](const char* text) -> std::int64_t {
    if (error) return 0;
    auto statement = connection.prepare(text);
    if (!statement) {
      error = Error{"cannot read the photo library's counts: " + statement.error().message};
      return 0;
    }
    if (statement->step() == Step::row) return statement->integer(0);
    error = failed("cannot read the photo library's counts", *statement);
    return 0;
  };
  // max() over no rows is NULL, which coalesce() makes 0, the same answer authorizationStatus()
  // gives for a status never set. The sum of file sizes below needs the same for an empty library.
  stats.authorizationStatus =
      static_cast<int>(scalar("SELECT coalesce(max(value), 0) FROM settings WHERE key = 'authorization_status'"));
  stats.images = scalar("SELECT count(*) FROM assets WHERE media_type = 1");
  stats.videos = scalar("SELECT count(*) FROM assets WHERE media_type = 2");
  stats.selfPortraits = scalar("SELECT count(*) FROM album_members WHERE subtype = 210 AND member = 1");
  stats.depthEffect = scalar("SELECT count(*) FROM album_members WHERE subtype = 212 AND member = 1");
  stats.longExposures = scalar("SELECT count(*) FROM album_members WHERE subtype = 215 AND member = 1");
  stats.limitedSelection = scalar("SELECT count(*) FROM limited_selection");
  stats.bytes = scalar("SELECT coalesce(sum(file_size), 0) FROM assets");
  if (error) return *error;
  return stats;
}

// Records a decision made by hand about an album. Taking an asset out writes member = 0 and keeps
// the row: with (210, id, 0, 1) stored, a later storeAsset() that lists 210 for the asset meets
// the row and leaves it, so the asset stays out.
Status Library::setAlbumMember(int subtype, const std::string& localIdentifier, bool member) {
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(writable());
  {
    // Looked up first so that an unknown identifier gets a clear message and not a foreign-key
    // failure. The block ends this statement before the write is prepared.
    VELORA_TRY(auto known, connection_->prepare("SELECT 1 FROM assets WHERE local_identifier = ?"));
    known.bind(1, std::string_view(localIdentifier));
    if (Step step = known.step(); step != Step::row)
      return step == Step::failed ? failed("cannot look up " + localIdentifier, known)
                                  : Error{"no asset " + localIdentifier + " in the library"};
  }
  VELORA_TRY(auto statement,
             connection_->prepare(
                 "INSERT INTO album_members(subtype, local_identifier, member, by_hand) VALUES(?, ?, ?, 1) "
                 "ON CONFLICT(subtype, local_identifier) DO UPDATE SET member = excluded.member, by_hand = 1"));
  statement.bind(1, static_cast<std::int64_t>(subtype)).bind(2, std::string_view(localIdentifier));
  statement.bind(3, static_cast<std::int64_t>(member ? 1 : 0));
  return statement.run();
}

// Marks or unmarks an asset for limited access. Both directions can be repeated without harm: a
// second insert is ignored, and deleting a mark that is not there changes nothing. Only marking
// needs the asset to exist.
Status Library::setLimitedSelection(const std::string& localIdentifier, bool selected) {
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(writable());
  if (selected) {
    {
      VELORA_TRY(auto known, connection_->prepare("SELECT 1 FROM assets WHERE local_identifier = ?"));
      known.bind(1, std::string_view(localIdentifier));
      if (Step step = known.step(); step != Step::row)
        return step == Step::failed ? failed("cannot look up " + localIdentifier, known)
                                    : Error{"no asset " + localIdentifier + " in the library"};
    }
    VELORA_TRY(auto statement,
               connection_->prepare("INSERT OR IGNORE INTO limited_selection(local_identifier) VALUES(?)"));
    statement.bind(1, std::string_view(localIdentifier));
    return statement.run();
  }
  VELORA_TRY(auto statement, connection_->prepare("DELETE FROM limited_selection WHERE local_identifier = ?"));
  statement.bind(1, std::string_view(localIdentifier));
  return statement.run();
}

// Finds the asset indexed from a file. The path is first brought to the form storeAsset() writes:
// in a library at /lib, "/lib/a/x.jpg" is searched as "a/x.jpg"; without that, originals inside
// the folder would never be found.
Result<std::optional<AssetRecord>> Library::assetAtPath(const std::string& path) {
  fs::path stored = path;
  if (foundation::isInside(stored, folder_)) stored = stored.lexically_relative(folder_);
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(auto statement,
             connection_->prepare(std::string("SELECT ") + kColumns + " FROM assets a WHERE a.original_path = ?"));
  // Bound as a blob, like the stored value, since a text would never compare equal to it.
  statement.bindBlob(1, stored.string());
  return oneRecord(statement);
}

// Adds an asset or updates the one with the same identifier, together with the albums found for
// it. An original outside the library folder has to come with an absolute path, because
// readRecord() takes a path without a leading slash as relative to the library.
Status Library::storeAsset(const AssetRecord& record, const std::vector<int>& albums) {
  // Originals and derivatives inside the library folder are kept relative, so the folder can move.
  fs::path original = record.originalPath;
  if (foundation::isInside(original, folder_)) original = original.lexically_relative(folder_);
  std::string derivative;
  if (!record.derivativePath.empty()) derivative = fs::path(record.derivativePath).lexically_relative(folder_).string();

  foundation::MutexLock lock(mutex_);
  VELORA_TRY(writable());
  // Dropping the stale asset, writing the new one and adding its albums become visible together or
  // not at all, which keeps an import that is cut short from leaving an asset without its albums.
  foundation::sql::Transaction transaction(*connection_);
  if (!transaction.began()) return Error{"cannot write the photo library index: " + transaction.error()};
  {
    // A file whose content changed in place replaces the asset that was indexed from it.
    VELORA_TRY(auto stale,
               connection_->prepare("DELETE FROM assets WHERE original_path = ? AND local_identifier <> ?"));
    // The condition on the identifier spares the asset's own row, so storing an unchanged file
    // again does not delete it. For a stale asset its album rows and limited-access mark go as
    // well, those set by hand included.
    stale.bindBlob(1, original.string()).bind(2, std::string_view(record.localIdentifier));
    VELORA_TRY(stale.run());
  }
  {
    VELORA_TRY(
        auto insert,
        connection_->prepare(
            "INSERT INTO assets(local_identifier, media_type, pixel_width, pixel_height, creation_date, duration, "
            "original_path, file_size, file_modified, derivative_path, derivative_width, derivative_height) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(local_identifier) DO UPDATE SET media_type = excluded.media_type, "
            "pixel_width = excluded.pixel_width, pixel_height = excluded.pixel_height, "
            "creation_date = excluded.creation_date, duration = excluded.duration, "
            "original_path = excluded.original_path, file_size = excluded.file_size, "
            "file_modified = excluded.file_modified, derivative_path = excluded.derivative_path, "
            "derivative_width = excluded.derivative_width, derivative_height = excluded.derivative_height"));
    // A known identifier updates its row in place. Replacing the row would delete it first, and
    // the cascade would take the album decisions and the limited-access mark with it. The path is
    // updated too, so a moved file keeps its asset.
    insert.bind(1, std::string_view(record.localIdentifier));
    insert.bind(2, static_cast<std::int64_t>(record.mediaType));
    insert.bind(3, static_cast<std::int64_t>(record.pixelWidth));
    insert.bind(4, static_cast<std::int64_t>(record.pixelHeight));
    // The column does not allow NULL, so an asset without a date is stored as 0, the start of
    // 1970, and sorts among the dates accordingly.
    insert.bind(5, record.creationDate ? record.creationDate->secondsSince1970 : 0.0);
    insert.bind(6, record.duration);
    insert.bindBlob(7, original.string());
    insert.bind(8, record.fileSize);
    insert.bind(9, record.fileModified);
    if (derivative.empty())
      insert.bindNull(10);
    else
      insert.bindBlob(10, derivative);
    insert.bind(11, static_cast<std::int64_t>(record.derivativeWidth));
    insert.bind(12, static_cast<std::int64_t>(record.derivativeHeight));
    VELORA_TRY(insert.run());
  }
  // Albums found by the import are marked by_hand = 0 and never overwrite a row that is there,
  // whether it came from an earlier import or was set by hand.
  for (int subtype : albums) {
    VELORA_TRY(
        auto member,
        connection_->prepare("INSERT INTO album_members(subtype, local_identifier, member, by_hand) VALUES(?, ?, 1, 0) "
                             "ON CONFLICT(subtype, local_identifier) DO NOTHING"));
    member.bind(1, static_cast<std::int64_t>(subtype)).bind(2, std::string_view(record.localIdentifier));
    VELORA_TRY(member.run());
  }
  return transaction.commit();
}

// Removes the index entry only; the original and the derivative on disk are not touched here. An
// identifier that is not in the index matches no row.
Status Library::removeAsset(const std::string& localIdentifier) {
  foundation::MutexLock lock(mutex_);
  VELORA_TRY(writable());
  // Album memberships and the limited-access mark go with the row (ON DELETE CASCADE).
  VELORA_TRY(auto statement, connection_->prepare("DELETE FROM assets WHERE local_identifier = ?"));
  statement.bind(1, std::string_view(localIdentifier));
  return statement.run();
}

// Collects problems instead of stopping at the first: those SQLite finds in the index, at most
// 100, then those of each asset and its derivative. `decodable` is asked only about derivative
// files that exist. The original files are not looked at.
Library::CheckReport Library::check(const std::function<bool(const std::string& derivativePath)>& decodable) {
  CheckReport report;
  std::vector<AssetRecord> records;
  {
    // Held only while the index is read. The derivatives are tested from the copied records after
    // the block, so decoding a large library's files does not keep other threads from the index.
    foundation::MutexLock lock(mutex_);
    auto integrity = connection_->prepare("PRAGMA integrity_check(100)");
    if (!integrity) {
      report.problems.push_back("the index cannot be checked: " + integrity.error().message);
    } else {
      Step step;
      while ((step = integrity->step()) == Step::row)
        if (std::string line = integrity->text(0); line != "ok") report.problems.push_back("index: " + line);
      if (step == Step::failed) report.problems.push_back("index: " + integrity->error());
    }
    auto statement = connection_->prepare(std::string("SELECT ") + kColumns + " FROM assets a");
    if (!statement) {
      report.problems.push_back("the assets cannot be read: " + statement.error().message);
      return report;
    }
    Step step;
    while ((step = statement->step()) == Step::row) records.push_back(readRecord(*statement));
    // The records read before the failure are still checked below, so the report covers as much of
    // a damaged index as can be read.
    if (step == Step::failed) report.problems.push_back("the assets cannot be read whole: " + statement->error());
  }
  for (const AssetRecord& record : records) {
    ++report.assetsChecked;
    if (!isWellFormedIdentifier(record.localIdentifier)) {
      report.problems.push_back("asset with a malformed identifier \"" + record.localIdentifier + "\" (" +
                                record.originalPath + ")");
      // A row with a garbled identifier already counts as checked, but its other columns are not
      // examined.
      continue;
    }
    // Videos are indexed without a derivative, so a missing one is a problem for images only.
    // After the update to version 4 the images are reported here until an import has made their
    // derivatives again.
    if (record.mediaType != PHAssetMediaTypeImage) continue;
    std::error_code ec;
    if (record.derivativePath.empty())
      report.problems.push_back(record.localIdentifier + ": no derivative");
    else if (!fs::exists(record.derivativePath, ec))
      report.problems.push_back(record.localIdentifier + ": the derivative " + record.derivativePath + " is missing");
    else if (!decodable(record.derivativePath))
      report.problems.push_back(record.localIdentifier + ": the derivative " + record.derivativePath +
                                " cannot be decoded");
  }
  return report;
}

}  // namespace photos
