#pragma once
// Publishes mySingleSharedDataWithExtensions to foundation::Runtime: the class property
// "shared", the initializer "init", the read-only property "myAppGroupString", the property
// "appGroupDefaults" / "setAppGroupDefaults:" (an NSUserDefaults object) and every operation
// under its selector. Strings, lists of strings and images travel as Values; the store
// directory as its URL text; operations without a result give null. Called once by the
// extension's entry point; calling it again republishes the same definitions.
void publishAppGroupToRuntime();
