#pragma once
// Lockscreen: the declaration of the lock-screen widget (kind "Lockscreen"), a widget without
// settings offered on the lock screen and as a small home-screen widget.
#include <string>

#include "widgets/Configuration.h"

struct Lockscreen {
  std::string kind = "Lockscreen";

  widgets::WidgetConfiguration body() const;
};
