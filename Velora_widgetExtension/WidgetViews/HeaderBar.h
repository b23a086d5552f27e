#pragma once
// The pieces the widgets' message layouts share: the header bar (a title and the theme logo
// on the grouped background, clipped to 42 points, with a soft shadow) and the sentence shown
// below it when there is no photo to show.
#include <string>

#include "views/AnyView.h"

// The header bar titled with the localized text of `titleKey`.
views::AnyView headerBar(const std::string& titleKey);

// The localized text of `key` as the message sentence; widgets differ in how far it may
// shrink and how tall it would like to be.
views::AnyView messageText(const std::string& key, double minimumScaleFactor, double idealHeight);
