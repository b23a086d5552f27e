// The entry point of the contact sheet's module (ContactSheetPart.h).
#include "ContactSheetPart.h"

extern "C" __attribute__((visibility("default"))) lut::ContactSheetMaker lut_contact_sheet_maker() {
  return &lut::makeContactSheet;
}
