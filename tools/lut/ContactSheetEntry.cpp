// The entry point of the contact sheet's module (ContactSheetPart.h).
#include "ContactSheetPart.h"
#include "foundation/Export.h"

extern "C" VELORA_EXPORT lut::ContactSheetMaker lut_contact_sheet_maker() { return &lut::makeContactSheet; }
