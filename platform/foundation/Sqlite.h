#pragma once
// The one SQLite layer: an owned connection, prepared statements with bound parameters
// (outside text never becomes SQL), step/column access and transactions. Nothing else in the
// tree speaks SQLite's C API.
//
// A Connection and its Statements are not thread-safe by themselves; their owner serialises
// access (one mutex per connection). A Statement must not outlive its Connection.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/Export.h"
#include "foundation/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace foundation::sql {

// What kind of failure the last call met, for callers that react to some of them.
enum class Failure {
  none,
  busy,        // another connection holds a lock that is needed
  readOnly,    // a write to a database opened (or only openable) for reading
  cannotOpen,  // the file, its folder or its journal cannot be opened or made
  corrupt,     // the file is damaged or is no database
  diskFull,
  io,  // a read or write of the file failed
  other,
};

class VELORA_EXPORT Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Parameters are 1-based, as in SQLite.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, std::string_view bytes);
  Statement& bindNull(int index);

  enum class Step {
    row,    // a row is available
    done,   // no more rows
    failed  // error() and failure() say why
  };
  // One step. A caller tells the end from a failure by the result, never by an empty read.
  [[nodiscard]] Step step();
  // Runs to completion; the error (constraint, busy, ...) when it fails.
  Status run();
  void reset();

  std::int64_t integer(int column) const;
  double number(int column) const;
  // The column's bytes as stored (text or blob), empty for null.
  std::string text(int column) const;
  bool isNull(int column) const;

  const std::string& error() const { return error_; }
  Failure failure() const { return failure_; }

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::string error_;
  Failure failure_ = Failure::none;
};

struct OpenOptions {
  enum class Access {
    readWrite,        // the file must exist
    readWriteCreate,  // a missing file is made, the user's alone (0600; its journals follow)
    readOnly,         // never writes; a WAL file still needs its shared-memory file
    // Reads a file nobody writes meanwhile without any lock or shared-memory file: for a
    // database on a read-only mount or in a folder this user cannot write.
    readOnlyImmutable,
  };
  Access access = Access::readWrite;
  // When false, a symbolic link in place of the file is refused.
  bool followSymlinks = true;
  // How long a call waits for another connection's lock before it fails as busy. A waiting
  // call tries again every millisecond, so a steady stream of other writers cannot starve it.
  std::chrono::milliseconds busyTimeout{10000};
};

class VELORA_EXPORT Connection {
 public:
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file, const OpenOptions& options);
  // A private database that lives as long as the connection.
  static Result<std::unique_ptr<Connection>> openInMemory();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Result<Statement> prepare(std::string_view sql);
  // Runs statements without parameters (schema, pragmas).
  Status exec(std::string_view sql);
  // The first column of the first row of `sql` (0 when there is no row).
  Result<std::int64_t> integer(std::string_view sql);
  // PRAGMA user_version; -1 when it cannot be read.
  std::int64_t userVersion();

  std::string lastError() const;
  Failure lastFailure() const;
  // Whether the connection cannot write (opened read-only, or the file is not writable).
  bool readOnly() const;

  // Runs `step` again while it fails because another connection holds a lock, up to the busy
  // timeout. Some steps (switching to WAL, the first read of a file another process is
  // setting up, BEGIN when a writer recovers) report "busy" at once instead of waiting.
  template <class Step>
  auto retryWhileBusy(Step step) -> decltype(step()) {
    auto deadline = std::chrono::steady_clock::now() + busyTimeout_;
    for (;;) {
      auto result = step();
      if (result || lastFailure() != Failure::busy || std::chrono::steady_clock::now() > deadline) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  Connection(sqlite3* db, std::chrono::milliseconds busyTimeout) : db_(db), busyTimeout_(busyTimeout) {}
  // SQLite's busy handler: waits a millisecond and asks to try again until the timeout.
  static int waitWhileBusy(void* connection, int attempts);
  sqlite3* db_;
  std::chrono::milliseconds busyTimeout_;
  std::chrono::steady_clock::time_point busySince_;  // when the current wait began
};

// BEGIN IMMEDIATE on construction, so a writer waits (busy timeout) for another process's
// writer instead of failing halfway; commits on commit(), rolls back when it goes out of
// scope without one.
class VELORA_EXPORT Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool began() const { return began_; }
  const std::string& error() const { return error_; }
  Status commit();

 private:
  Connection& connection_;
  bool began_ = false;
  bool done_ = false;
  std::string error_;
};

}  // namespace foundation::sql
