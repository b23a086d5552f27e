// The store directory and the two text files in it.
#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kFileContent = "TESTO";

// Writes "TESTO" to `target` and logs it read back, or logs why it could not.
void writeAndLogBack(const foundation::URL& target) {
  foundation::logLine("File Scritto");
  if (foundation::Status written = foundation::writeStringAtomically(kFileContent, target); !written) {
    foundation::logLine(written.error().message);
    return;
  }
  auto readBack = foundation::stringWithContentsOfURL(target);
  foundation::logLine(readBack ? *readBack : readBack.error().message);
}

}  // namespace

foundation::URL mySingleSharedDataWithExtensions::getDocumentsDirectory() {
  const auto& fileManager = foundation::NSFileManager::defaultManager();
  std::vector<foundation::URL> documents =
      fileManager->URLsForDirectory(foundation::NSDocumentDirectory, foundation::NSUserDomainMask);
  auto container = fileManager->containerURLForSecurityApplicationGroupIdentifier(myAppGroupString);
  if (!container) {
    foundation::logLine("NORMAL - paths directory :", documents);
    return documents.empty() ? foundation::URL() : documents.front();
  }
  // From the second call on the directory exists and creation fails; that is expected.
  (void)fileManager->createDirectoryAtURL(container->URLByAppendingPathComponent("MyDirectory", true), false);
  foundation::logLine("directory group ", container->absoluteString());
  return *container;
}

void mySingleSharedDataWithExtensions::metodoScriviDatiInDirectory() {
  foundation::URL target = getDocumentsDirectory().URLByAppendingPathComponent("text.txt", false);
  writeAndLogBack(target);
}

void mySingleSharedDataWithExtensions::metodoScriviImmagineInDirectoryWithImgPassata(const imaging::Image&) {
  foundation::URL target = getDocumentsDirectory().URLByAppendingPathComponent("message.txt", false);
  // The file meant for the picture itself; nothing is stored there yet.
  foundation::URL pictureTarget = getDocumentsDirectory().URLByAppendingPathComponent("photowidget.txt", false);
  (void)pictureTarget;
  writeAndLogBack(target);
}

std::string mySingleSharedDataWithExtensions::metodoLeggiDatiInDirectory() {
  foundation::URL target = getDocumentsDirectory().URLByAppendingPathComponent("text.txt", false);
  foundation::logLine("File Letto");
  auto content = foundation::stringWithContentsOfURL(target);
  if (!content) {
    foundation::logLine(content.error().message);
    return "nil";
  }
  foundation::logLine(*content);
  return *content;
}
