#pragma once
// The contact sheet as the lut tool reaches it: drawing it needs Cairo and Pango, which only the
// `sheet` command uses, so the sheet lives in a module of its own (libvelora_lut_sheet.so, in
// the folder of the platform libraries) that the tool loads when it draws one. Every other
// command starts without the text stack.
#include <vector>

#include "ContactSheet.h"

namespace lut {

// makeContactSheet() from the module, loaded on the first call (thread-safe, once). An Error
// when the module cannot be loaded.
foundation::Result<imaging::Image> makeContactSheetFromPart(const std::vector<SheetCell>& cells, int columns);

// The module's one entry point, by this name: makeContactSheet itself.
using ContactSheetMaker = foundation::Result<imaging::Image> (*)(const std::vector<SheetCell>& cells, int columns);
inline constexpr const char* kContactSheetEntry = "lut_contact_sheet_maker";
inline constexpr const char* kContactSheetModule = "libvelora_lut_sheet.so";

}  // namespace lut
