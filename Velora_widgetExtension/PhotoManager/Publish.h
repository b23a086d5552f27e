#pragma once
// Publishes mySinglePhotoManagerWidget to foundation::Runtime: the class property "shared",
// the initializer "init", the property myDictURLParsato ("myDictURLParsato" and
// "setMyDictURLParsato:", a dictionary of strings) and "metodoPulisciURLWithStringaURL:"
// (a string in, a dictionary of strings out). Called once by the extension's entry point;
// calling it again republishes the same definitions.
void publishPhotoManagerToRuntime();
