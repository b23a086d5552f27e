#pragma once
// Runtime: the object runtime registry. Classes are published by name with their superclass,
// class methods (among them the class property "shared") and instance methods, each under
// its selector ("metodoPulisciURLWithStringaURL:"); protocols by name with their selectors.
// Calls take and return Values; an unknown class or selector, a receiver of the wrong class
// or a wrong number of arguments gives an error Value, never a crash. A method that throws
// gives an error Value too. Thread-safe: definitions and calls may happen on any thread.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/Value.h"

namespace foundation {

using Arguments = std::vector<Value>;
using ClassMethod = std::function<Value(const Arguments&)>;
using InstanceMethod = std::function<Value(Object& self, const Arguments&)>;

struct ClassDefinition {
  std::string name;
  std::string superclass;
  std::map<std::string, ClassMethod> classMethods;
  std::map<std::string, InstanceMethod> instanceMethods;
  std::vector<std::string> protocols;

  ClassDefinition& classMethod(const std::string& selector, ClassMethod method) {
    classMethods[selector] = std::move(method);
    return *this;
  }
  ClassDefinition& instanceMethod(const std::string& selector, InstanceMethod method) {
    instanceMethods[selector] = std::move(method);
    return *this;
  }
};

struct ProtocolDefinition {
  std::string name;
  std::vector<std::string> adopted;            // e.g. {"NSObject"}
  std::vector<std::string> optionalSelectors;  // every operation optional
};

class VELORA_EXPORT Runtime {
 public:
  static Runtime& shared();

  // Publishes (or replaces) a class; the root class "NSObject" is always there.
  void defineClass(ClassDefinition definition);
  void defineProtocol(ProtocolDefinition definition);

  bool hasClass(const std::string& name) const;
  bool hasProtocol(const std::string& name) const;
  std::vector<std::string> classNames() const;
  std::optional<ClassDefinition> findClass(const std::string& name) const;
  std::optional<ProtocolDefinition> findProtocol(const std::string& name) const;

  // [className selector args...], looked up along the superclass chain.
  Value callClass(const std::string& className, const std::string& selector, const Arguments& arguments = {}) const;
  // [receiver selector args...] for an object receiver, looked up from its class name.
  Value call(const Value& receiver, const std::string& selector, const Arguments& arguments = {}) const;
  // What a containing app does with a class it knows by name: a class method when there is
  // one, else the instance method on [className shared] (or on [className new] when the
  // class has no "shared").
  Value send(const std::string& className, const std::string& selector, const Arguments& arguments = {}) const;

 private:
  Runtime();
  mutable SharedMutex mutex_;
  std::map<std::string, ClassDefinition> classes_ GUARDED_BY(mutex_);
  std::map<std::string, ProtocolDefinition> protocols_ GUARDED_BY(mutex_);
};

// The number of arguments a selector takes: its colons.
VELORA_EXPORT std::size_t selectorArity(const std::string& selector);

}  // namespace foundation
