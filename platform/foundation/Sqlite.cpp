/*
 * Wraps SQLite's C handles in owning C++ objects. Connection::open builds the flags and name for
 * the chosen access, opens the database and installs a busy handler; prepare then yields
 * Statements, which are bound, stepped and read column by column, and reset before being used
 * again with new values. Transaction brackets a run of such calls on one connection. Result codes
 * are folded into the Failure kinds, and message texts are copied at once, because the connection
 * holds only its latest error.
 */
#include "foundation/Sqlite.h"

#include <sqlite3.h>

#include "foundation/UserFolders.h"

namespace foundation::sql {

namespace {

// The low byte is the primary result code; extended codes add detail above it.
// SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY, and so counts as busy.
Failure failureOf(int code) {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Failure::none;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Failure::busy;
    case SQLITE_READONLY:
      return Failure::readOnly;
    case SQLITE_CANTOPEN:
      return Failure::cannotOpen;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Failure::corrupt;
    case SQLITE_FULL:
      return Failure::diskFull;
    case SQLITE_IOERR:
      return Failure::io;
    default:
      return Failure::other;
  }
}

// A file: URI for `file`, with the characters a URI gives meaning to escaped.
std::string fileUri(const std::filesystem::path& file, std::string_view query) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    // A literal ? or # would end the path early, and a literal % would start an escape. For
    // example ? is 0x3F, giving hex[3] and hex[15], so a?b becomes a%3Fb.
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xf];
    } else {
      uri += static_cast<char>(c);
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), error_(std::move(other.error_)), failure_(other.failure_) {
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may go
  // before step runs.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}
Statement& Statement::bindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}
Statement& Statement::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

Statement::Step Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::row;
  if (rc == SQLITE_DONE) return Step::done;
  error_ = sqlite3_errmsg(db_);
  failure_ = failureOf(rc);
  return Step::failed;
}

Status Statement::run() {
  error_.clear();
  failure_ = Failure::none;
  Step last;
  while ((last = step()) == Step::row) {
  }
  if (last == Step::failed) return Error{error_};
  return okStatus();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound again
  // read as NULL instead of its previous value.
  sqlite3_clear_bindings(stmt_);
  error_.clear();
  failure_ = Failure::none;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::number(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Statement::text(int column) const {
  // Reading as a blob with its byte count keeps embedded zero bytes. SQLite gives a null pointer
  // for an empty blob as well as for NULL, so both become an empty string; isNull tells them
  // apart.
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

namespace {
// The name SQLite gives a database that lives in memory only.
constexpr const char* kInMemory = ":memory:";
}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file, const OpenOptions& options) {
  using Access = OpenOptions::Access;
  int flags = SQLITE_OPEN_NOMUTEX;
  std::string name = file.string();
  switch (options.access) {
    case Access::readWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Access::readWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      // SQLite would make the file 0644 less the umask; its WAL and shared-memory files take
      // the database's mode.
      // (An in-memory database has no file to make.)
      if (name != kInMemory)
        if (Status made = createPrivateFile(file); !made) return made.error();
      break;
    case Access::readOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Access::readOnlyImmutable:
      flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      // The immutable setting is a URI parameter, so this mode needs the escaped file: form and
      // SQLITE_OPEN_URI.
      name = fileUri(file, "immutable=1");
      break;
  }
  if (!options.followSymlinks) flags |= SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A failed open can still hand back a handle that has to be closed; its message is copied
    // first because closing frees it.
    sqlite3_close(db);
    return Error{message};
  }
  std::unique_ptr<Connection> connection(new Connection(db, options.busyTimeout));
  // SQLite's own timeout sleeps up to 100 ms between tries; a writer waiting that long loses
  // the lock to other writers again and again and can fail as busy while they all progress.
  sqlite3_busy_handler(db, &Connection::waitWhileBusy, connection.get());
  return connection;
}

int Connection::waitWhileBusy(void* context, int attempts) {
  auto* connection = static_cast<Connection*>(context);
  auto now = std::chrono::steady_clock::now();
  // SQLite counts attempts from 0 for each new wait, so that is when the clock restarts. Returning
  // 0 gives up and the call fails as busy; 1 asks for another try.
  if (attempts == 0) connection->busySince_ = now;
  if (now - connection->busySince_ >= connection->busyTimeout_) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

Result<std::unique_ptr<Connection>> Connection::openInMemory() {
  OpenOptions options;
  options.access = OpenOptions::Access::readWriteCreate;
  return open(kInMemory, options);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed because a view need not end in a zero byte. Only the first statement of
  // the text is compiled.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return Error{sqlite3_errmsg(db_)};
  return Statement(db_, stmt);
}

Status Connection::exec(std::string_view sql) {
  char* message = nullptr;
  // sqlite3_exec needs zero-terminated text, which a view does not promise.
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return Error{error};
  }
  return okStatus();
}

Result<std::int64_t> Connection::integer(std::string_view sql) {
  VELORA_TRY(auto statement, prepare(sql));
  switch (statement.step()) {
    case Statement::Step::row:
      return statement.integer(0);
    case Statement::Step::done:
      return std::int64_t{0};
    case Statement::Step::failed:
      break;
  }
  return Error{statement.error()};
}

std::int64_t Connection::userVersion() {
  auto version = integer("PRAGMA user_version");
  return version ? *version : -1;
}

std::string Connection::lastError() const { return sqlite3_errmsg(db_); }
Failure Connection::lastFailure() const { return failureOf(sqlite3_extended_errcode(db_)); }
bool Connection::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

Transaction::Transaction(Connection& connection) : connection_(connection) {
  auto status = connection_.retryWhileBusy([&] { return connection_.exec("BEGIN IMMEDIATE"); });
  began_ = status.ok();
  if (!began_) error_ = status.error().message;
}

Transaction::~Transaction() {
  if (began_ && !done_) (void)connection_.exec("ROLLBACK");
}

Status Transaction::commit() {
  if (!began_) return Error{error_};
  // Set before COMMIT so the destructor does not roll back as well. A COMMIT that fails, for
  // instance as busy, can leave the transaction open, so it is rolled back here and the COMMIT's
  // error is what the caller gets.
  done_ = true;
  auto status = connection_.exec("COMMIT");
  if (!status) (void)connection_.exec("ROLLBACK");
  return status;
}

}  // namespace foundation::sql
