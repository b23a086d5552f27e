#pragma once
// mySingleSharedDataWithExtensions: what the widget extension shares with the containing app
// through the app group "group.com.velora.extension": the defaults suite of that name (the
// list of processed photo identifiers under "localIdSaved", the text under "keyGroup") and
// the group's container directory with the files "text.txt" and "message.txt".
//
// One process-wide instance, reached through shared(); "init" makes independent ones. Every
// operation may be called from any thread: the two mutable fields are guarded by a lock, and
// the suite itself is safe between threads and processes. No operation throws or reports an
// error to its caller: a failing step logs and the operation goes on with its fallback
// ("String App Group NIl", "nil", an empty list, text or image).
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"
#include "imaging/Image.h"

class mySingleSharedDataWithExtensions : public foundation::Object {
 public:
  // The one instance, made on first use (safe against concurrent first use); lives as long as
  // the process.
  static const std::shared_ptr<mySingleSharedDataWithExtensions>& shared();

  // A fresh instance: not started, holding the process's standard defaults.
  mySingleSharedDataWithExtensions();

  // The app-group identifier: the suite's name and the container's identifier.
  const std::string myAppGroupString;

  // False until the first operation that touches the suite; true from then on.
  bool myBoolIsStarted() const;
  // The defaults in use: the standard defaults until the suite is opened, then the suite.
  std::shared_ptr<foundation::NSUserDefaults> appGroupDefaults() const;
  // Replaces the defaults in use (a null object makes every suite read give nothing).
  void setAppGroupDefaults(std::shared_ptr<foundation::NSUserDefaults> defaults);

  // Opens the suite the first time; on every call seeds "localIdSaved" with [""] when the key
  // is absent (logging "set value"). The seed is atomic: a list that another process is
  // writing meanwhile is never overwritten.
  void metodoInitAppGroup();
  // Appends the identifier to "localIdSaved" in one atomic step (concurrent appends from
  // several processes all survive) and logs the new list.
  void metodoSetLocalIdProcessatiInAppGroupWithStringaPassata(const std::string& stringaPassata);
  // The whole "localIdSaved" list, oldest first; elements that are not strings are left out.
  std::vector<std::string> metodoGetLocalIdInAppGroup();
  // The text under "keyGroup", or "String App Group NIl" when there is none (or it is not a
  // string).
  std::string metodoGetDataInAppGroup();

  // The store directory: the container root (creating "MyDirectory" in it), else the first
  // documents directory; the empty URL when there is neither.
  foundation::URL getDocumentsDirectory();
  // Writes "TESTO" atomically to "text.txt" in the store directory and logs it read back.
  void metodoScriviDatiInDirectory();
  // Writes "TESTO" atomically to "message.txt"; the image is not stored.
  void metodoScriviImmagineInDirectoryWithImgPassata(const imaging::Image& imgPassata);
  // The content of "text.txt", or "nil" when it cannot be read.
  std::string metodoLeggiDatiInDirectory();

  // The image's JPEG bytes (best quality) read as UTF-8 with every ill-formed sequence
  // replaced by U+FFFD; a one-way text, not an encoding of the image. Empty for an image that
  // cannot be encoded.
  std::string metodoConvertImageToStringWithImage(const imaging::Image& image);
  // The photo with this local identifier at full size, loaded synchronously from the photo
  // library; the empty image when no photo has it (the image manager is then not asked) or
  // none is delivered.
  imaging::Image metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(const std::string& myLocalIdentifier);

  std::string className() const override { return "mySingleSharedDataWithExtensions"; }

 private:
  // The steps of metodoInitAppGroup; returns the defaults the calling operation works on.
  std::shared_ptr<foundation::NSUserDefaults> startedDefaults();

  mutable foundation::Mutex mutex_;
  bool myBoolIsStarted_ GUARDED_BY(mutex_) = false;
  std::shared_ptr<foundation::NSUserDefaults> appGroupDefaults_ GUARDED_BY(mutex_);
};
