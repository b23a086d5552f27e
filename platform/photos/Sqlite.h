#pragma once
// A thin RAII layer over one SQLite connection: prepared statements with bound parameters
// (outside text never becomes SQL), step/column access and transactions. A Connection is not
// thread-safe by itself; its owner serialises access (Library holds a mutex).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace photos::sql {

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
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

  // One step: true while a row is available; false when done. Errors end in false and set error().
  bool step();
  // Runs to completion; the error (constraint, busy, ...) when it fails.
  foundation::Status run();
  void reset();

  std::int64_t integer(int column) const;
  double number(int column) const;
  std::string text(int column) const;
  bool isNull(int column) const;

  const std::string& error() const { return error_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::string error_;
};

class Connection {
 public:
  // Opens `file`; with `create` a missing file is made. WAL journal, busy timeout of 10 s,
  // foreign keys on.
  static foundation::Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file, bool create);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  foundation::Result<Statement> prepare(std::string_view sql);
  // Runs statements without parameters (schema, pragmas, BEGIN/COMMIT).
  foundation::Status exec(std::string_view sql);
  std::int64_t userVersion();
  std::string lastError() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// Commits on commit(), rolls back when it goes out of scope without one. BEGIN IMMEDIATE, so
// a writer waits (busy timeout) for another process's writer instead of failing halfway.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  bool began() const { return began_; }
  const std::string& error() const { return error_; }
  foundation::Status commit();

 private:
  Connection& connection_;
  bool began_ = false;
  bool done_ = false;
  std::string error_;
};

}  // namespace photos::sql
