#include "foundation/UserDefaults.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace foundation {

namespace {

// The on-disk format this code reads and writes, kept in the database's user_version.
constexpr int kFormat = 1;
constexpr int kBusyTimeoutMs = 10000;

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= 200;
}

// Only property-list values can be stored: no objects, no errors.
bool isStorable(const Value& value) {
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
  try {
    return value.toJson().dump();
  } catch (const std::exception& e) {
    return Error{std::string("the value cannot be stored: ") + e.what()};
  }
}

Value decode(const std::string& text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return Value::error("the stored value is unreadable");
  return Value::fromJson(json);
}

std::filesystem::path configHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0]) return std::filesystem::path(home) / ".config";
  return {};
}

bool makePrivateDirectories(const std::filesystem::path& directory, std::string& why) {
  std::filesystem::path partial;
  for (const auto& component : directory) {
    partial /= component;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot create " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

// One SQLite connection and the lock that serialises its use within this process.
struct NSUserDefaults::Store {
  std::string name;  // empty for the standard defaults
  bool persistent = false;
  std::mutex mutex;
  sqlite3* db = nullptr;  // GUARDED_BY(mutex)

  ~Store() {
    if (db) sqlite3_close_v2(db);
  }

  std::string label() const { return name.empty() ? "standard defaults" : "defaults suite " + name; }
  std::string lastError() const { return db ? sqlite3_errmsg(db) : "no database"; }

  Status exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : lastError();
      sqlite3_free(message);
      return Error{text};
    }
    return okStatus();
  }

  Result<long long> integerPragma(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return Error{lastError()};
    long long result = 0;
    int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) result = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return Error{lastError()};
    return result;
  }

  bool busy() const {
    int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
  }

  // Runs `step` again while another connection holds the lock it needs, up to the busy
  // timeout. Some steps of opening (switching to WAL, the first read of a file another
  // process is setting up) report "busy" at once instead of waiting.
  template <class Step>
  auto retryWhileBusy(Step step) -> decltype(step()) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
      auto result = step();
      if (result || !busy() || std::chrono::steady_clock::now() > deadline) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Brings a new or older file to the current format; refuses a newer one. The format is
  // checked before anything is written, so a file this code cannot read stays as it was.
  Status prepareSchema() {
    auto version = retryWhileBusy([&] { return integerPragma("PRAGMA user_version"); });
    if (!version) return version.error();
    if (*version > kFormat) return newerFormat(*version);
    if (persistent) {
      // WAL lets readers and one writer work at once; FULL makes each commit durable.
      if (Status wal = retryWhileBusy([&] { return exec("PRAGMA journal_mode = WAL"); }); !wal) return wal;
      if (Status sync = exec("PRAGMA synchronous = FULL"); !sync) return sync;
    }
    if (*version < kFormat) {
      if (Status begun = retryWhileBusy([&] { return exec("BEGIN IMMEDIATE"); }); !begun) return begun;
      // Another process may have set the file up meanwhile.
      Status made = okStatus();
      if (auto again = integerPragma("PRAGMA user_version"); !again)
        made = again.error();
      else if (*again > kFormat)
        made = newerFormat(*again);
      else
        made = exec(
            "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) "
            "WITHOUT ROWID; PRAGMA user_version = 1");
      if (made) made = exec("COMMIT");
      if (!made) {
        exec("ROLLBACK");
        return made;
      }
    }
    // Reading the table proves the file is a suite, not merely a database.
    if (auto rows = retryWhileBusy([&] { return integerPragma("SELECT count(*) FROM defaults"); }); !rows)
      return rows.error();
    return okStatus();
  }

  static Error newerFormat(long long version) {
    return Error{"it was written by a newer version of this store (format " + std::to_string(version) + ")"};
  }

  Status open(const std::string& file) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (file != ":memory:") flags |= SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) return Error{lastError()};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return prepareSchema();
  }

  // REQUIRES: mutex held. Null when absent; error Value when unreadable.
  Result<Value> read(const std::string& key) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = ?1", -1, &statement, nullptr) != SQLITE_OK)
      return Error{lastError()};
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int step = sqlite3_step(statement);
    Result<Value> result = Value();
    if (step == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      int length = sqlite3_column_bytes(statement, 0);
      result = text ? decode(std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)))
                    : Value::error("the stored value is unreadable");
    } else if (step != SQLITE_DONE) {
      result = Error{lastError()};
    }
    sqlite3_finalize(statement);
    return result;
  }

  // REQUIRES: mutex held. A null value removes the key.
  Status write(const std::string& key, const Value& value) {
    sqlite3_stmt* statement = nullptr;
    std::string encoded;
    if (value.isNull()) {
      if (sqlite3_prepare_v2(db, "DELETE FROM defaults WHERE key = ?1", -1, &statement, nullptr) != SQLITE_OK)
        return Error{lastError()};
    } else {
      if (!isStorable(value)) return Error{"objects and errors cannot be stored in defaults"};
      VELORA_TRY(encoded, encode(value));
      if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO defaults (key, value) VALUES (?1, ?2)", -1, &statement,
                             nullptr) != SQLITE_OK)
        return Error{lastError()};
      sqlite3_bind_text(statement, 2, encoded.data(), static_cast<int>(encoded.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) return Error{lastError()};
    return okStatus();
  }

  Error failed(const std::string& what, const std::string& key, const Error& error) {
    std::string text = label() + ": cannot " + what + " \"" + key + "\": " + error.message;
    Log::diagnostic(text);
    return Error{text};
  }
};

NSUserDefaults::NSUserDefaults(std::unique_ptr<Store> store) : store_(std::move(store)) {}
NSUserDefaults::~NSUserDefaults() = default;

const std::shared_ptr<NSUserDefaults>& NSUserDefaults::standardUserDefaults() {
  static const std::shared_ptr<NSUserDefaults> defaults = [] {
    auto store = std::make_unique<Store>();
    if (Status opened = store->open(":memory:"); !opened)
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
  if (suiteName.rfind("group.", 0) == 0) {
    auto container = NSFileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(suiteName);
    if (!container) return std::nullopt;  // the file manager has said why
    directory = container->path() / "Library" / "Preferences";
  } else {
    std::filesystem::path config = configHome();
    if (config.empty()) {
      Log::diagnostic("defaults: no home directory for the suite " + suiteName);
      return std::nullopt;
    }
    directory = config / "velora" / "defaults";
  }
  std::string why;
  if (!makePrivateDirectories(directory, why)) {
    Log::diagnostic("defaults suite " + suiteName + ": " + why);
    return std::nullopt;
  }
  return directory / (suiteName + ".sqlite");
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::initWithSuiteName(const std::string& suiteName) {
  auto file = suiteFile(suiteName);
  if (!file) return nullptr;
  auto store = std::make_unique<Store>();
  store->name = suiteName;
  store->persistent = true;
  if (Status opened = store->open(file->string()); !opened) {
    Log::diagnostic("defaults suite " + suiteName + ": cannot open " + file->string() + ": " + opened.error().message +
                    "; the file is left as it is");
    return nullptr;
  }
  return std::make_shared<NSUserDefaults>(std::move(store));
}

Value NSUserDefaults::valueForKey(const std::string& key) const {
  std::lock_guard lock(store_->mutex);
  auto value = store_->read(key);
  if (!value) {
    store_->failed("read", key, value.error());
    return Value();
  }
  if (value->isError()) Log::diagnostic(store_->label() + ": \"" + key + "\": " + value->errorMessage());
  return *value;
}

std::optional<Value::Array> NSUserDefaults::arrayForKey(const std::string& key) const {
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
  std::lock_guard lock(store_->mutex);
  if (Status written = store_->write(key, value); !written) return store_->failed("write", key, written.error());
  return okStatus();
}

Status NSUserDefaults::removeObjectForKey(const std::string& key) { return setObject(Value(), key); }

bool NSUserDefaults::synchronize() const { return store_->persistent; }

Result<NSUserDefaults::Update> NSUserDefaults::update(const std::string& key, const Updater& updater) {
  std::lock_guard lock(store_->mutex);
  // BEGIN IMMEDIATE takes the write lock before the read, so no other process can write the
  // key between this read and this write.
  if (Status begun = store_->retryWhileBusy([&] { return store_->exec("BEGIN IMMEDIATE"); }); !begun)
    return store_->failed("update", key, begun.error());
  auto current = store_->read(key);
  if (!current) {
    store_->exec("ROLLBACK");
    return store_->failed("update", key, current.error());
  }
  Update outcome{*current, false};
  if (std::optional<Value> next = updater(*current)) {
    if (Status written = store_->write(key, *next); !written) {
      store_->exec("ROLLBACK");
      return store_->failed("update", key, written.error());
    }
    outcome = {*next, true};
  }
  if (Status committed = store_->exec("COMMIT"); !committed) {
    store_->exec("ROLLBACK");
    return store_->failed("update", key, committed.error());
  }
  return outcome;
}

Result<Value::Array> NSUserDefaults::appendToArray(const std::string& key, const Value& item) {
  const std::string label = store_->label();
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
  return *outcome->value.asArray();
}

const std::string& NSUserDefaults::suiteName() const { return store_->name; }

std::string NSUserDefaults::description() const {
  return store_->name.empty() ? "<NSUserDefaults standard>" : "<NSUserDefaults " + store_->name + ">";
}

}  // namespace foundation
