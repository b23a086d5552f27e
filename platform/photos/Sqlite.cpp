/*
 * Wraps SQLite's C handles in C++ objects that release them, and turns its error codes into text.
 * A Connection prepares Statements, which are bound, stepped, read and then reset for reuse.
 * Statements and transactions borrow the connection, so they must end before it does.
 */
#include "photos/Sqlite.h"

#include <sqlite3.h>

namespace photos::sql {

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), error_(std::move(other.error_)) {
  // Leaves a single owner, so the statement is finalized once.
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// Parameters count from 1, but the columns read below count from 0. Bind before the first step()
// or after reset().
Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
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

// False means either no more rows or a failure; only a failure fills error_.
bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
  return false;
}

foundation::Status Statement::run() {
  // An error left from an earlier step would otherwise be reported as this run's.
  error_.clear();
  while (step()) {
  }
  if (!error_.empty()) return foundation::Error{error_};
  return foundation::okStatus();
}

void Statement::reset() {
  // sqlite3_reset keeps bound values, so they are cleared separately; parameters not bound again
  // are NULL.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  error_.clear();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::number(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Statement::text(int column) const {
  // The blob is fetched before its size because fetching may convert the value. The explicit size
  // keeps embedded zero bytes; NULL reads as an empty string, so use isNull() to tell them apart.
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

foundation::Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file, bool create) {
  sqlite3* db = nullptr;
  // With NOMUTEX SQLite does not serialize the connection, so two threads must not use it at once.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A failed open usually still yields a handle that must be closed; closing null does nothing.
    sqlite3_close(db);
    return foundation::Error{"cannot open " + file.string() + ": " + message};
  }
  sqlite3_busy_timeout(db, 10000);
  // Owns the handle from here, so the early return below closes it. A negative cache_size counts
  // KiB: -16384 is 16 MiB.
  std::unique_ptr<Connection> connection(new Connection(db));
  // The journal mode needs a lock; a busy database is retried by the timeout above.
  // Reads map the file instead of copying pages through read calls; the cache keeps a
  // large index warm between fetches.
  auto journal = connection->exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
      "PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384;");
  if (!journal) return foundation::Error{"cannot open " + file.string() + ": " + journal.error().message};
  return connection;
}

Connection::~Connection() { sqlite3_close(db_); }

foundation::Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Compiles only the first statement in the text; use exec() for several.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return foundation::Error{sqlite3_errmsg(db_)};
  return Statement(db_, stmt);
}

foundation::Status Connection::exec(std::string_view sql) {
  char* message = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return foundation::Error{error};
  }
  return foundation::okStatus();
}

std::int64_t Connection::userVersion() {
  auto statement = prepare("PRAGMA user_version");
  // -1 marks a failed read, as 0 is the version of a new database.
  if (!statement || !statement->step()) return -1;
  return statement->integer(0);
}

std::string Connection::lastError() const { return sqlite3_errmsg(db_); }

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not midway.
  // A failure is kept for commit() to return.
  auto status = connection_.exec("BEGIN IMMEDIATE");
  began_ = status.ok();
  if (!began_) error_ = status.error().message;
}

Transaction::~Transaction() {
  if (began_ && !done_) (void)connection_.exec("ROLLBACK");
}

foundation::Status Transaction::commit() {
  if (!began_) return foundation::Error{error_};
  // Set first so the destructor does not roll back again. A failed COMMIT can leave the
  // transaction open, hence the rollback here; the caller still gets the COMMIT's error.
  done_ = true;
  auto status = connection_.exec("COMMIT");
  if (!status) (void)connection_.exec("ROLLBACK");
  return status;
}

}  // namespace photos::sql
