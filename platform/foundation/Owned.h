#pragma once
// Owned<T>: the one owner of a reference to a GObject (a widget, a texture, a builder, a list
// model...). It releases its reference when it is destroyed or reset; copying it takes another
// reference, moving it hands the reference over. No raw g_object_unref is needed anywhere else:
// the platform's GLib, GIO and Pango objects and the desktop programs' GTK objects alike.
//
//   auto list = Owned<GtkStringList>::adopt(gtk_string_list_new(texts));  // a call that returns a new reference
//   auto shown = Owned<GdkTexture>::ref(gtk_picture_get_paintable(...));   // a borrowed pointer, kept
//   gtk_drop_down_set_model(dropDown, G_LIST_MODEL(list.get()));
//
// adopt() of a floating reference (a new widget nobody holds yet) sinks it, so the handle
// really owns what it holds. An Owned is used on one thread at a time; the objects' own
// thread rules apply (GTK's widgets: the main thread).
#include <glib-object.h>

#include <utility>

namespace foundation {

template <class T>
class Owned {
 public:
  Owned() = default;
  // Takes over the reference `object` comes with (sinking a floating one). Null gives none.
  static Owned adopt(T* object) {
    if (object && g_object_is_floating(object)) g_object_ref_sink(object);
    return Owned(object);
  }
  // Takes a reference of its own to `object`, which the caller keeps too. Null gives none.
  static Owned ref(T* object) {
    if (object) g_object_ref(object);
    return Owned(object);
  }

  Owned(const Owned& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Owned() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }  // for objects whose struct has public fields
  explicit operator bool() const { return object_ != nullptr; }
  // Drops the reference now.
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) g_object_unref(object);
  }
  // Gives the reference to the caller (who must release it); the handle is left empty.
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit Owned(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace foundation
