#pragma once
// Parsing what a person types on the widget host's command line. Each parser gives the value
// or an error that says what was expected.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Result.h"
#include "imaging/Image.h"
#include "intents/Intent.h"
#include "views/Environment.h"
#include "widgets/Family.h"
#include "widgets/Request.h"

namespace widgethost {

foundation::Result<widgets::WidgetFamily> parseFamily(const std::string& text);
foundation::Result<widgets::RequestKind> parseRequest(const std::string& text);
foundation::Result<views::Appearance> parseAppearance(const std::string& text);
foundation::Result<foundation::Date> parseNow(const std::string& text);
// "X,Y" in points.
foundation::Result<imaging::Point> parsePoint(const std::string& text);

// Sets each "name=value" on `intent`. The name must be a parameter the intent declares and the
// value must be of its kind. A widget without an intent accepts no parameters.
foundation::Status applyParameters(const std::vector<std::string>& assignments, intents::INIntent* intent);

}  // namespace widgethost
