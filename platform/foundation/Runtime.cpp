/*
 * Dispatches calls by name. A call finds its method by walking from the class up through its
 * superclasses under a reader lock, copies it out, releases the lock, checks the argument count
 * against the selector's colons and only then runs it, turning exceptions into error Values. On
 * top of that, send chooses between the class-method and the instance-method path. Definitions
 * take the writer lock and replace whatever was published under the same name.
 */
#include "foundation/Runtime.h"

#include <algorithm>
#include <exception>

namespace foundation {

// The selector "a:b:" takes two arguments, "description" none.
std::size_t selectorArity(const std::string& selector) {
  return static_cast<std::size_t>(std::count(selector.begin(), selector.end(), ':'));
}

namespace {

// Both call paths run methods through here, so what a method throws comes back as an error Value;
// a thrown object that is not a std::exception has no text to add.
Value guarded(const std::function<Value()>& body, const std::string& what) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Value::error(what + " failed: " + e.what());
  } catch (...) {
    return Value::error(what + " failed");
  }
}

Value arityError(const std::string& what, const std::string& selector, std::size_t given) {
  return Value::error(what + " takes " + std::to_string(selectorArity(selector)) + " argument(s), " +
                      std::to_string(given) + " given");
}

}  // namespace

Runtime& Runtime::shared() {
  static Runtime instance;
  return instance;
}

Runtime::Runtime() {
  ClassDefinition root;
  root.name = "NSObject";
  root.instanceMethod("description", [](Object& self, const Arguments&) { return Value(self.description()); });
  root.instanceMethod("className", [](Object& self, const Arguments&) { return Value(self.className()); });
  classes_.emplace(root.name, std::move(root));
  protocols_.emplace("NSObject", ProtocolDefinition{"NSObject", {}, {}});
}

void Runtime::defineClass(ClassDefinition definition) {
  WriterLock lock(mutex_);
  // A class without a parent gets the root, so lookups can fall back to its description and
  // className. The root itself is exempt: as its own parent it would keep the lookup loops from
  // ending.
  if (definition.superclass.empty() && definition.name != "NSObject") definition.superclass = "NSObject";
  classes_[definition.name] = std::move(definition);
}

void Runtime::defineProtocol(ProtocolDefinition definition) {
  WriterLock lock(mutex_);
  protocols_[definition.name] = std::move(definition);
}

bool Runtime::hasClass(const std::string& name) const {
  ReaderLock lock(mutex_);
  return classes_.count(name) > 0;
}

bool Runtime::hasProtocol(const std::string& name) const {
  ReaderLock lock(mutex_);
  return protocols_.count(name) > 0;
}

std::vector<std::string> Runtime::classNames() const {
  ReaderLock lock(mutex_);
  std::vector<std::string> names;
  for (auto& [name, definition] : classes_) names.push_back(name);
  return names;
}

std::optional<ClassDefinition> Runtime::findClass(const std::string& name) const {
  ReaderLock lock(mutex_);
  auto found = classes_.find(name);
  if (found == classes_.end()) return std::nullopt;
  // A copy, so the caller can read it after the lock is gone and a later redefinition does not
  // change it.
  return found->second;
}

std::optional<ProtocolDefinition> Runtime::findProtocol(const std::string& name) const {
  ReaderLock lock(mutex_);
  auto found = protocols_.find(name);
  if (found == protocols_.end()) return std::nullopt;
  return found->second;
}

Value Runtime::callClass(const std::string& className, const std::string& selector, const Arguments& arguments) const {
  ClassMethod method;
  {
    ReaderLock lock(mutex_);
    if (!classes_.count(className)) return Value::error("no class named " + className + " is published");
    // The nearest definition wins, so a subclass overrides its ancestors. A superclass that is not
    // published ends the walk, and the selector then counts as not found.
    for (std::string name = className; !name.empty();) {
      auto found = classes_.find(name);
      if (found == classes_.end()) break;
      if (auto m = found->second.classMethods.find(selector); m != found->second.classMethods.end()) {
        method = m->second;
        break;
      }
      name = found->second.superclass;
    }
  }
  std::string what = "+[" + className + " " + selector + "]";
  if (!method) return Value::error(className + " has no class method " + selector);
  if (arguments.size() != selectorArity(selector)) return arityError(what, selector, arguments.size());
  // Runs without the lock, so the method may itself make calls or publish classes without
  // deadlocking.
  return guarded([&] { return method(arguments); }, what);
}

Value Runtime::call(const Value& receiver, const std::string& selector, const Arguments& arguments) const {
  std::shared_ptr<Object> object = receiver.asObject();
  if (!object) return Value::error("cannot send " + selector + " to a value that is not an object");
  // The name the object reports is where the lookup starts, so that class must itself be
  // published.
  std::string className = object->className();
  InstanceMethod method;
  {
    ReaderLock lock(mutex_);
    if (!classes_.count(className)) return Value::error("no class named " + className + " is published");
    for (std::string name = className; !name.empty();) {
      auto found = classes_.find(name);
      if (found == classes_.end()) break;
      if (auto m = found->second.instanceMethods.find(selector); m != found->second.instanceMethods.end()) {
        method = m->second;
        break;
      }
      name = found->second.superclass;
    }
  }
  std::string what = "-[" + className + " " + selector + "]";
  if (!method) return Value::error(className + " does not respond to " + selector);
  if (arguments.size() != selectorArity(selector)) return arityError(what, selector, arguments.size());
  return guarded([&] { return method(*object, arguments); }, what);
}

Value Runtime::send(const std::string& className, const std::string& selector, const Arguments& arguments) const {
  auto definition = findClass(className);
  if (!definition) return Value::error("no class named " + className + " is published");
  bool isClassMethod = false;
  // Each findClass takes and releases the lock by itself, so callClass below can take it again.
  for (std::string name = className; !name.empty() && !isClassMethod;) {
    auto current = findClass(name);
    if (!current) break;
    isClassMethod = current->classMethods.count(selector) > 0;
    name = current->superclass;
  }
  if (isClassMethod) return callClass(className, selector, arguments);
  // Only the class's own table decides here: an inherited shared does not count, and new is
  // called. callClass still searches the superclasses for new.
  Value receiver =
      definition->classMethods.count("shared") ? callClass(className, "shared") : callClass(className, "new");
  if (receiver.isError()) return receiver;
  return call(receiver, selector, arguments);
}

}  // namespace foundation
