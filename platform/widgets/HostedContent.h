#pragma once
// What the host does to a widget's content before it draws it in a family, as the platform's
// host does:
//  - content margins: the system families get the host's default margins (kDefaultPadding on
//    every edge) on hosts of version 17 or later, unless the widget disabled them; older hosts
//    had no content margins, and the accessory families never get them;
//  - the inline family shows one line: the first image and the first text of the content's
//    tree (depth first, in the order they are drawn), side by side in the system face, the
//    text on a single line. Everything else of the tree is left out, except the widget's URL.
// Pure functions of the view tree; thread-safe.
#include "foundation/Export.h"
#include "views/AnyView.h"
#include "widgets/Configuration.h"

namespace widgets {

// The one line an inline widget shows for `content`.
VELORA_EXPORT views::AnyView inlineLine(const views::AnyView& content);

// `content` as the host lays it out in `family`: reduced to its inline line, or given margins.
VELORA_EXPORT views::AnyView hostedContent(const WidgetConfiguration& widget, WidgetFamily family,
                                           views::AnyView content);

}  // namespace widgets
