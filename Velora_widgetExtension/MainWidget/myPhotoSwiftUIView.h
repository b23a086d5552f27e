#pragma once
// myPhotoSwiftUIView: the photo layout of the main widget. The photo fills the view, the app
// logo sits in the top trailing corner, and an upper-case title with an optional body line
// sits in the bottom leading corner. A value type, built only by Velora_widgetEntryView;
// building its body does no work beyond the tree.
#include <string>

#include "imaging/Image.h"
#include "views/AnyView.h"

struct myPhotoSwiftUIView {
  // What the entry view read from the app-group store; kept, never drawn.
  std::string imageNameBg;
  imaging::Image imageBg;
  // Drawn verbatim, in upper case.
  std::string titleText;
  std::string bodyText;
  bool showTitle = true;
  bool showBody = true;

  views::AnyView body() const;
};
