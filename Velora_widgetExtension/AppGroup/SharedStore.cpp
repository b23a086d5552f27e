// The instance, its fields and the operations on the defaults suite.
#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace {

using foundation::Value;

constexpr const char* kLocalIdKey = "localIdSaved";
constexpr const char* kGroupTextKey = "keyGroup";
// Returned alike for a missing defaults object, an absent key and a value that is not a string, so
// callers cannot tell these cases apart.
constexpr const char* kNoGroupText = "String App Group NIl";

// The string elements of a stored list, in order.
std::vector<std::string> texts(const Value::Array& items) {
  std::vector<std::string> out;
  // One flag for the whole list, so several bad elements give one log line: ["a", 5, "b"] becomes
  // ["a", "b"].
  bool skipped = false;
  for (const Value& item : items) {
    if (const std::string* text = item.asString())
      out.push_back(*text);
    else
      skipped = true;
  }
  if (skipped)
    foundation::Log::diagnostic("app group: \"localIdSaved\" holds elements that are not strings; they are left out");
  return out;
}

}  // namespace

const std::shared_ptr<mySingleSharedDataWithExtensions>& mySingleSharedDataWithExtensions::shared() {
  static const std::shared_ptr<mySingleSharedDataWithExtensions> instance =
      std::make_shared<mySingleSharedDataWithExtensions>();
  return instance;
}

mySingleSharedDataWithExtensions::mySingleSharedDataWithExtensions()
    : myAppGroupString("group.com.velora.extension"),
      appGroupDefaults_(foundation::NSUserDefaults::standardUserDefaults()) {}

bool mySingleSharedDataWithExtensions::myBoolIsStarted() const {
  foundation::MutexLock lock(mutex_);
  return myBoolIsStarted_;
}

std::shared_ptr<foundation::NSUserDefaults> mySingleSharedDataWithExtensions::appGroupDefaults() const {
  foundation::MutexLock lock(mutex_);
  // Hands out a shared pointer copied under the lock, so the object stays alive for the caller
  // even if another thread replaces the field right afterwards.
  return appGroupDefaults_;
}

// Leaves myBoolIsStarted_ alone: an object set before the first suite operation is replaced once
// the suite opens, while one set later stays in use.
void mySingleSharedDataWithExtensions::setAppGroupDefaults(std::shared_ptr<foundation::NSUserDefaults> defaults) {
  foundation::MutexLock lock(mutex_);
  appGroupDefaults_ = std::move(defaults);
}

std::shared_ptr<foundation::NSUserDefaults> mySingleSharedDataWithExtensions::startedDefaults() {
  std::shared_ptr<foundation::NSUserDefaults> defaults;
  {
    foundation::MutexLock lock(mutex_);
    if (!myBoolIsStarted_) {
      if (auto suite = foundation::NSUserDefaults::initWithSuiteName(myAppGroupString))
        appGroupDefaults_ = std::move(suite);
      else
        foundation::Log::diagnostic("app group: the suite " + myAppGroupString +
                                    " cannot be opened; its values stay in this process only");
      // Set even when opening failed, so an instance tries the suite once and otherwise keeps the
      // defaults it already held.
      myBoolIsStarted_ = true;
    }
    // Working on a copy lets the seeding below run without holding mutex_.
    defaults = appGroupDefaults_;
  }
  if (!defaults) {
    foundation::Log::diagnostic("app group: no defaults object is set");
    return nullptr;
  }
  // Seed only an absent key, in one step with the check (taking the suite's write lock only
  // when a plain read finds the key missing).
  if (!defaults->valueForKey(kLocalIdKey).isNull()) return defaults;
  auto seeded = defaults->update(kLocalIdKey, [](const Value& current) -> std::optional<Value> {
    // Checked again because another writer may have stored a list since the plain read; returning
    // nothing leaves that list in place.
    if (!current.isNull()) return std::nullopt;
    return Value(Value::Array{Value("")});
  });
  // Only the call that really wrote the seed logs and synchronizes; a declined or failed update
  // still returns the defaults.
  if (seeded && seeded->written) {
    foundation::logLine("set value");
    defaults->synchronize();
  }
  return defaults;
}

void mySingleSharedDataWithExtensions::metodoInitAppGroup() { startedDefaults(); }

void mySingleSharedDataWithExtensions::metodoSetLocalIdProcessatiInAppGroupWithStringaPassata(
    const std::string& stringaPassata) {
  // Seeding comes first, so on a fresh suite appending "A" gives ["", "A"], not ["A"].
  auto defaults = startedDefaults();
  if (!defaults) return;
  auto list = defaults->appendToArray(kLocalIdKey, Value(stringaPassata));
  if (!list) return;  // the suite has logged why
  // Logs the list the append itself returned; a second read could already include appends made by
  // others.
  foundation::logLine("SET localID da group:\n", texts(*list));
  defaults->synchronize();
}

// Because startedDefaults seeds an absent key, a fresh suite reads as one empty string, not as an
// empty list.
std::vector<std::string> mySingleSharedDataWithExtensions::metodoGetLocalIdInAppGroup() {
  auto defaults = startedDefaults();
  foundation::logLine("get localIdSaved");
  std::vector<std::string> list;
  if (defaults) {
    Value stored = defaults->valueForKey(kLocalIdKey);
    if (const Value::Array* items = stored.asArray())
      list = texts(*items);
    else if (!stored.isNull())
      foundation::Log::diagnostic("app group: \"localIdSaved\" does not hold a list; reading it as empty");
  }
  foundation::logLine("GET localID da group:\n", list);
  return list;
}

std::string mySingleSharedDataWithExtensions::metodoGetDataInAppGroup() {
  // Only "localIdSaved" is seeded here, so "keyGroup" can still be absent below.
  auto defaults = startedDefaults();
  if (!defaults) return kNoGroupText;
  Value stored = defaults->valueForKey(kGroupTextKey);
  if (stored.isNull()) return kNoGroupText;
  if (const std::string* text = stored.asString()) return *text;
  foundation::Log::diagnostic("app group: \"keyGroup\" does not hold a text; using \"String App Group NIl\"");
  return kNoGroupText;
}
