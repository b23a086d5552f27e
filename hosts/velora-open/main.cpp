// velora-open: the desktop's handler for Velora links. It stands in for the containing app's
// link handling: the link is parsed by the widget extension's published parser, the photo it
// names is shown under its look at full size, and a copy can be saved.
#include <adwaita.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "ExtensionPaths.h"
#include "LinkOpener.h"
#include "ViewerWindow.h"
#include "WidgetExtension.h"
#include "imaging/Start.h"
#include "photos/PHPhotoLibrary.h"

namespace {

struct Program {
  std::string message;  // the problem to show, when the link could not be opened
  std::optional<opener::OpenedPhoto> photo;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Opens a Velora link (Velora://ID_LOOK_INDEX): the photo it names, under its look, at full size."};
  std::string uri, library, module, save;
  app.add_option("URI", uri, "the link, as a widget opens it")->required();
  app.add_option("--library", library, "the photo library folder (default: the one the widgets read)");
  app.add_option("--module", module, "the widget extension module whose link parser is used (default: installed)");
  app.add_option("--save", save, "write the copy to this JPEG file and end, without a window");
  CLI11_PARSE(app, argc, argv);

  if (auto started = imaging::start(); !started) {
    std::fprintf(stderr, "velora-open: %s\n", started.error().message.c_str());
    return 2;
  }
  std::filesystem::path libraryPath =
      library.empty() ? photos::PHPhotoLibrary::defaultLibraryPath() : std::filesystem::absolute(library);

  Program program;
  std::filesystem::path modulePath = hostcore::extensionModule("Velora-widget", module, argv[0]);
  auto extension = hostcore::loadWidgetExtension(modulePath, libraryPath);
  if (!extension) {
    program.message = extension.error().message;
  } else if (auto opened =
                 opener::openLink(uri, libraryPath, std::filesystem::path(modulePath).replace_extension(".bundle"));
             !opened) {
    program.message = opened.error().message;
  } else {
    program.photo = std::move(*opened);
    std::fprintf(stderr, "velora-open: %s under %s (%d x %d)\n", program.photo->original.c_str(),
                 program.photo->link.filter.c_str(), program.photo->filtered->pixelWidth(),
                 program.photo->filtered->pixelHeight());
  }
  if (!program.message.empty()) std::fprintf(stderr, "velora-open: %s\n", program.message.c_str());

  if (!save.empty()) {
    if (!program.photo) return 1;
    if (auto saved = opener::saveCopy(*program.photo, save); !saved) {
      std::fprintf(stderr, "velora-open: %s\n", saved.error().message.c_str());
      return 1;
    }
    std::fprintf(stderr, "velora-open: saved a copy as %s\n", save.c_str());
    return 0;
  }

  AdwApplication* application = adw_application_new("org.velora.Open", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* started, gpointer data) {
                     auto* running = static_cast<Program*>(data);
                     if (running->photo)
                       opener::showPhoto(ADW_APPLICATION(started), *running->photo);
                     else
                       opener::showProblem(ADW_APPLICATION(started), running->message);
                   }),
                   &program);
  char* name = argv[0];
  int status = g_application_run(G_APPLICATION(application), 1, &name);
  g_object_unref(application);
  return program.photo ? status : 1;
}
