/*
 * Ties class names to factories, so that views and the controller can be made from names given as
 * text; NSExtensionMain calls it after setting the main bundle.
 */
#include "AAPLPreviewViewMessage.h"
#include "MessagesViewController.h"
#include "TableViewCell.h"
#include "messages/Extension.h"
#include "ui/InterfaceDefinition.h"

void registerMessageExtensionClasses() {
  ui::registerViewClass("AAPLPreviewViewMessage", [] { return std::make_shared<AAPLPreviewViewMessage>(); });
  ui::registerViewClass("TableViewCell", [] { return std::make_shared<TableViewCell>(); });
  messages::registerPrincipalClass(messages::PrincipalClass{"MessagesViewController", "MainInterface.json",
                                                            [] { return std::make_shared<MessagesViewController>(); }});
}
