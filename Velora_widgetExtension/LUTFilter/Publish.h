#pragma once
// Publishes CIFilterLut (class property "shared", initializer "init", and
// "metodoFiltroSempliceWithFilterName:imageToFilter:" taking a name and an image, giving an
// image) and mySigleFilterGPU ("shared", "init") to foundation::Runtime. Called once by the
// extension's entry point; calling it again republishes the same definitions.
void publishLUTFilterToRuntime();
