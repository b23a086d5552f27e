/*
 * Keeps keyed values as JSON text in one SQLite table, held in memory for the standard defaults
 * and in one file per named suite. A factory function fills in a Store, opens it, which checks or
 * creates the table, and hands it to the object that owns it from then on. Reads and writes take
 * the Store's mutex and go through its read() and write(); update() puts both inside one
 * transaction, and appendToArray() is built on update(). The mutex orders threads that share one
 * object, while SQLite's own locks order separate connections and processes.
 */
#include "foundation/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Sqlite.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"

namespace foundation {

namespace {

// The on-disk format this code reads and writes, kept in the database's user_version.
constexpr int kFormat = 1;
constexpr int kBusyTimeoutMs = 10000;

// The name becomes a file name, so a slash or ".." could lead out of the suite's directory and a
// NUL would cut the path short in system calls. The limit counts bytes: 200 plus ".sqlite" makes
// 207, which leaves room for SQLite's "-wal" and "-shm" suffixes under the usual limit of 255.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= 200;
}

// Only property-list values can be stored: no objects, no errors.
bool isStorable(const Value& value) {
  // Containers are checked to the bottom, so one object deep inside a dictionary refuses the whole
  // value. Empty containers pass, and so does a null inside a container; only a null at the top
  // means removal, which write() handles before it calls this.
  switch (value.kind()) {
    case Value::Kind::object:
    case Value::Kind::error:
      return false;
    case Value::Kind::array:
      for (const Value& item : *value.asArray())
        if (!isStorable(item)) return false;
      return true;
    case Value::Kind::dictionary:
      for (const auto& [key, item] : *value.asDictionary())
        if (!isStorable(item)) return false;
      return true;
    default:
      return true;
  }
}

Result<std::string> encode(const Value& value) {
  // dump() throws on a string that is not valid UTF-8; the catch turns that into an Error, since
  // callers are promised that nothing throws.
  try {
    return value.toJson().dump();
  } catch (const std::exception& e) {
    return Error{std::string("the value cannot be stored: ") + e.what()};
  }
}

Value decode(const std::string& text) {
  // With exceptions turned off, bad JSON comes back as a discarded value. It becomes an error
  // Value and not a failed Result, so callers can tell a damaged entry from a failed query.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return Value::error("the stored value is unreadable");
  return Value::fromJson(json);
}

}  // namespace

// One SQLite connection and the lock that serialises its use within this process.
struct NSUserDefaults::Store {
  std::string name;  // empty for the standard defaults
  bool persistent = false;
  Mutex mutex;
  std::unique_ptr<sql::Connection> db GUARDED_BY(mutex);

  std::string label() const { return name.empty() ? "standard defaults" : "defaults suite " + name; }

  // Brings a new or older file to the current format; refuses a newer one. The format is
  // checked before anything is written, so a file this code cannot read stays as it was.
  Status prepareSchema() REQUIRES(mutex) {
    // Clang's thread analysis checks a lambda's body as a separate function that does not hold the
    // mutex, so the lambdas use this reference instead of the guarded db.
    sql::Connection& connection = *db;  // what the retried steps below run on
    // SQLite reports 0 for a database that never set user_version, so a new file reads as older
    // than format 1 and gets its table below.
    auto version = connection.retryWhileBusy([&] { return connection.integer("PRAGMA user_version"); });
    if (!version) return version.error();
    if (*version > kFormat) return newerFormat(*version);
    if (persistent) {
      // WAL lets readers and one writer work at once; FULL makes each commit durable.
      if (Status wal = connection.retryWhileBusy([&] { return connection.exec("PRAGMA journal_mode = WAL"); }); !wal)
        return wal;
      // WAL mode is remembered in the file, but synchronous belongs to the connection and has to
      // be set at each open. Both come before the transaction because SQLite does not change them
      // inside one.
      if (Status sync = db->exec("PRAGMA synchronous = FULL"); !sync) return sync;
    }
    if (*version < kFormat) {
      sql::Transaction transaction(*db);
      if (!transaction.began()) return Error{transaction.error()};
      // Another process may have set the file up meanwhile.
      VELORA_TRY(auto again, db->integer("PRAGMA user_version"));
      if (again > kFormat) return newerFormat(again);
      // If another process has just set up format 1, both statements change nothing. The table and
      // the version commit together, so no process sees one without the other. The 1 in the SQL is
      // kFormat written out, and the two must change together.
      VELORA_TRY(
          db->exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value TEXT "
                   "NOT NULL) WITHOUT ROWID; PRAGMA user_version = 1"));
      VELORA_TRY(transaction.commit());
    }
    // Reading the table proves the file is a suite, not merely a database.
    if (auto rows = connection.retryWhileBusy([&] { return connection.integer("SELECT count(*) FROM defaults"); });
        !rows)
      return rows.error();
    return okStatus();
  }

  static Error newerFormat(long long version) {
    return Error{"it was written by a newer version of this store (format " + std::to_string(version) + ")"};
  }

  // Without a file the database lives in memory and the options, the busy timeout among them, are
  // not used. db must be set before prepareSchema(), which works through it.
  Status open(const std::optional<std::filesystem::path>& file) {
    MutexLock lock(mutex);  // no other thread has the store yet; the analysis sees it held
    sql::OpenOptions options;
    options.access = sql::OpenOptions::Access::readWriteCreate;
    options.followSymlinks = false;
    options.busyTimeout = std::chrono::milliseconds(kBusyTimeoutMs);
    auto connection = file ? sql::Connection::open(*file, options) : sql::Connection::openInMemory();
    if (!connection) return connection.error();
    db = std::move(*connection);
    return prepareSchema();
  }

  // Null when absent; error Value when unreadable.
  Result<Value> read(const std::string& key) REQUIRES(mutex) {
    VELORA_TRY(auto statement, db->prepare("SELECT value FROM defaults WHERE key = ?1"));
    statement.bind(1, std::string_view(key));
    // The key is the primary key, so there is at most one row and a single step is enough. No row
    // gives a null Value, which is a successful read; a failed step leaves the switch and returns
    // the statement's error.
    switch (statement.step()) {
      case sql::Statement::Step::row:
        return decode(statement.text(0));
      case sql::Statement::Step::done:
        return Value();
      case sql::Statement::Step::failed:
        break;
    }
    return Error{statement.error()};
  }

  // A null value removes the key.
  Status write(const std::string& key, const Value& value) REQUIRES(mutex) {
    // Deleting a key that is not there matches no rows, which SQLite does not count as an error.
    if (value.isNull()) {
      VELORA_TRY(auto statement, db->prepare("DELETE FROM defaults WHERE key = ?1"));
      statement.bind(1, std::string_view(key));
      return statement.run();
    }
    if (!isStorable(value)) return Error{"objects and errors cannot be stored in defaults"};
    VELORA_TRY(auto encoded, encode(value));
    // REPLACE drops an existing row with the same key, so writing a key twice leaves one row with
    // the later value.
    VELORA_TRY(auto statement, db->prepare("INSERT OR REPLACE INTO defaults (key, value) VALUES (?1, ?2)"));
    statement.bind(1, std::string_view(key)).bind(2, std::string_view(encoded));
    return statement.run();
  }

  // Logs the failure and returns the same text as an Error, for example: defaults suite notes:
  // cannot write "theme": followed by the cause. It takes no lock, so callers can use it while
  // they hold the mutex.
  Error failed(const std::string& what, const std::string& key, const Error& error) {
    std::string text = label() + ": cannot " + what + " \"" + key + "\": " + error.message;
    Log::diagnostic(text);
    return Error{text};
  }
};

NSUserDefaults::NSUserDefaults(std::unique_ptr<Store> store) : store_(std::move(store)) {}
// Defined here because the header only declares Store, and unique_ptr needs the complete type to
// delete it.
NSUserDefaults::~NSUserDefaults() = default;

// The static local is initialised once even when several threads arrive together. The Store keeps
// its empty name and persistent = false, which label(), description() and synchronize() rely on.
const std::shared_ptr<NSUserDefaults>& NSUserDefaults::standardUserDefaults() {
  static const std::shared_ptr<NSUserDefaults> defaults = [] {
    auto store = std::make_unique<Store>();
    if (Status opened = store->open(std::nullopt); !opened)
      Log::diagnostic("standard defaults: cannot start: " + opened.error().message);
    return std::make_shared<NSUserDefaults>(std::move(store));
  }();
  return defaults;
}

std::optional<std::filesystem::path> NSUserDefaults::suiteFile(const std::string& suiteName) {
  if (!isPlainName(suiteName)) {
    Log::diagnostic("defaults: \"" + suiteName + "\" is not a valid suite name");
    return std::nullopt;
  }
  std::filesystem::path directory;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "group.notes" matches and "my.group.notes" does not.
  if (suiteName.rfind("group.", 0) == 0) {
    auto container = NSFileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(suiteName);
    if (!container) return std::nullopt;  // the file manager has said why
    directory = container->path() / "Library" / "Preferences";
    if (Status made = makePrivateFolder(directory, container->path()); !made) {
      Log::diagnostic("defaults suite " + suiteName + ": " + made.error().message);
      return std::nullopt;
    }
  } else {
    auto folder = privateUserFolder(UserFolder::config, std::filesystem::path("velora") / "defaults");
    if (!folder) {
      Log::diagnostic("defaults suite " + suiteName + ": " + folder.error().message);
      return std::nullopt;
    }
    directory = *folder;
  }
  return directory / (suiteName + ".sqlite");
}

// Each call makes its own connection and mutex, so two objects on the same suite are kept in order
// by SQLite's locks and not by a shared mutex.
std::shared_ptr<NSUserDefaults> NSUserDefaults::initWithSuiteName(const std::string& suiteName) {
  auto file = suiteFile(suiteName);
  if (!file) return nullptr;
  auto store = std::make_unique<Store>();
  store->name = suiteName;
  // Must be set before open(), because prepareSchema() reads it to decide on WAL and durable
  // commits.
  store->persistent = true;
  if (Status opened = store->open(*file); !opened) {
    Log::diagnostic("defaults suite " + suiteName + ": cannot open " + file->string() + ": " + opened.error().message +
                    "; the file is left as it is");
    return nullptr;
  }
  return std::make_shared<NSUserDefaults>(std::move(store));
}

Value NSUserDefaults::valueForKey(const std::string& key) const {
  MutexLock lock(store_->mutex);
  auto value = store_->read(key);
  if (!value) {
    // Called for its diagnostic alone; the Error it returns is dropped and the caller gets null,
    // as for an absent key.
    store_->failed("read", key, value.error());
    return Value();
  }
  if (value->isError()) Log::diagnostic(store_->label() + ": \"" + key + "\": " + value->errorMessage());
  return *value;
}

std::optional<Value::Array> NSUserDefaults::arrayForKey(const std::string& key) const {
  // The pointer below refers into this local Value, so the array is copied out before the Value
  // goes away.
  Value value = valueForKey(key);
  if (const Value::Array* array = value.asArray()) return *array;
  return std::nullopt;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
  Value value = valueForKey(key);
  if (const std::string* text = value.asString()) return *text;
  return std::nullopt;
}

Status NSUserDefaults::setObject(const Value& value, const std::string& key) {
  MutexLock lock(store_->mutex);
  if (Status written = store_->write(key, value); !written) return store_->failed("write", key, written.error());
  return okStatus();
}

Status NSUserDefaults::removeObjectForKey(const std::string& key) { return setObject(Value(), key); }

bool NSUserDefaults::synchronize() const { return store_->persistent; }

Result<NSUserDefaults::Update> NSUserDefaults::update(const std::string& key, const Updater& updater) {
  // The lock is declared before the transaction, so the transaction is destroyed first, with the
  // mutex still held.
  MutexLock lock(store_->mutex);
  // BEGIN IMMEDIATE takes the write lock before the read, so no other process can write the
  // key between this read and this write.
  sql::Transaction transaction(*store_->db);
  if (!transaction.began()) return store_->failed("update", key, Error{transaction.error()});
  auto current = store_->read(key);
  if (!current) return store_->failed("update", key, current.error());
  Update outcome{*current, false};
  // An empty optional leaves the key alone, while an optional holding a null Value removes it.
  // With 3 stored, returning 4 gives {4, true}, returning nothing gives {3, false}, and returning
  // Value() gives {null, true}. An unreadable entry reaches the updater as an error Value.
  if (std::optional<Value> next = updater(*current)) {
    if (Status written = store_->write(key, *next); !written) return store_->failed("update", key, written.error());
    outcome = {*next, true};
  }
  // Reached also when nothing was written, to end the transaction and let go of its write lock.
  if (Status committed = transaction.commit(); !committed) return store_->failed("update", key, committed.error());
  return outcome;
}

Result<Value::Array> NSUserDefaults::appendToArray(const std::string& key, const Value& item) {
  const std::string label = store_->label();
  // With [1, 2] stored and 3 as the item, the updater returns [1, 2, 3]. An absent key starts from
  // an empty array without a diagnostic; an unreadable entry counts as a value that is not an
  // array and is replaced.
  auto outcome = update(key, [&](const Value& current) -> std::optional<Value> {
    Value::Array items;
    if (const Value::Array* array = current.asArray()) {
      items = *array;
    } else if (!current.isNull()) {
      Log::diagnostic(label + ": \"" + key + "\" did not hold an array; it now holds a new one");
    }
    items.push_back(item);
    return Value(std::move(items));
  });
  if (!outcome) return outcome.error();
  // The updater returns an array on every path, so after a successful update the value is one and
  // asArray() is not null.
  return *outcome->value.asArray();
}

const std::string& NSUserDefaults::suiteName() const { return store_->name; }

std::string NSUserDefaults::description() const {
  return store_->name.empty() ? "<NSUserDefaults standard>" : "<NSUserDefaults " + store_->name + ">";
}

}  // namespace foundation
