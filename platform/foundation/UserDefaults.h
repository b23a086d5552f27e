#pragma once
// NSUserDefaults: named values (Bools, numbers, strings, and arrays and dictionaries of them,
// as foundation::Value) kept for a process or shared between processes.
//
//  - standardUserDefaults: the process's own defaults, kept in memory for the life of the
//    process.
//  - initWithSuiteName: a suite shared by every process of this user that opens the same
//    name. A suite named "group.<...>" lives in that app group's container, at
//    <container>/Library/Preferences/<name>.sqlite; any other suite in
//    $XDG_CONFIG_HOME/velora/defaults/<name>.sqlite. The file is an SQLite database in WAL
//    mode: processes read and write it at the same time, a writer waits (up to 10 s) for
//    another one to finish, and each write is on disk when the call returns, so a process
//    killed at any moment leaves the suite as it was before or after its last write.
//
// Every object is thread-safe. No call throws: a failed read gives what an absent key gives
// (and a diagnostic), a failed write returns an Error (and a diagnostic).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

namespace foundation {

class VELORA_EXPORT NSUserDefaults : public Object {
 public:
  // The process's own defaults; the same object on every call.
  static const std::shared_ptr<NSUserDefaults>& standardUserDefaults();

  // A new object over the suite `suiteName`, created empty when it does not exist yet. Null,
  // with a diagnostic, when the name is not a plain file name, when the suite's place cannot
  // be made, or when the file there is not a readable suite: corrupt, or written by a newer
  // version of this store. Such a file is left untouched.
  static std::shared_ptr<NSUserDefaults> initWithSuiteName(const std::string& suiteName);

  // Where the suite `suiteName` is kept (its directory is created, private to the user);
  // none when it has no place, as for initWithSuiteName.
  static std::optional<std::filesystem::path> suiteFile(const std::string& suiteName);

  ~NSUserDefaults() override;
  NSUserDefaults(const NSUserDefaults&) = delete;
  NSUserDefaults& operator=(const NSUserDefaults&) = delete;

  // The value stored under `key`; null when there is none. A stored value that cannot be
  // read back gives an error Value (a value is there, but it is of no usable type).
  Value valueForKey(const std::string& key) const;
  Value objectForKey(const std::string& key) const { return valueForKey(key); }
  // The value when it is an array (of anything) / a string; none otherwise.
  std::optional<Value::Array> arrayForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;

  // Stores `value` under `key`; a null value removes the key. Objects and errors cannot be
  // stored.
  Status setObject(const Value& value, const std::string& key);
  Status setValue(const Value& value, const std::string& key) { return setObject(value, key); }
  Status removeObjectForKey(const std::string& key);

  // Every write is already durable when it returns; this reports whether this object keeps
  // its values on disk (false for the standard defaults).
  bool synchronize() const;

  // Atomic read-modify-write of one key, safe against other processes writing the suite:
  // `updater` sees the current value (null when absent) and returns the value to store (null
  // to remove the key) or nothing to leave it. Runs `updater` exactly once, under this
  // object's lock, so it must not call back into this object.
  struct Update {
    Value value;           // the value under the key after the call
    bool written = false;  // whether the updater's value was stored
  };
  using Updater = std::function<std::optional<Value>(const Value& current)>;
  Result<Update> update(const std::string& key, const Updater& updater);

  // Appends `item` to the array under `key` in one atomic step and returns the new array. An
  // absent key starts a new array; a value that is not an array is replaced (diagnostic).
  Result<Value::Array> appendToArray(const std::string& key, const Value& item);

  // The suite's name; empty for the standard defaults.
  const std::string& suiteName() const;

  std::string className() const override { return "NSUserDefaults"; }
  std::string description() const override;

  struct Store;
  explicit NSUserDefaults(std::unique_ptr<Store> store);

 private:
  std::unique_ptr<Store> store_;
};

}  // namespace foundation
