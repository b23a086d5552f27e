#pragma once
// Publishes the intent classes and handling protocols to foundation::Runtime under their own
// names: "ConfigurationIntent", "FiltersConfigurationIntent", "ConfigurationIntentResponse",
// "FiltersConfigurationIntentResponse" (with the bases "INIntent" and "INIntentResponse"),
// and the protocols "ConfigurationIntentHandling" and "FiltersConfigurationIntentHandling".
// Idempotent and thread-safe; the extension's entry point calls it before handing over its
// widget bundle.
//
// Selectors, besides those of the bases (intents/Publish.h):
//   FiltersConfigurationIntent    -parameter (number or null), -setParameter: (number or null)
//   both responses                +initWithCode:userActivity: (raw code 0..6, activity or null),
//                                 -code, -setCode: (raw code 0..6; anything else is an error)
void publishIntentsToRuntime();
