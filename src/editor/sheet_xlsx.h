#pragma once
// The parameter sheet as a spreadsheet: the facts and the note on a first sheet, then a sheet for
// each editor page with its tables one under the other, every value a number cell, so that a
// spreadsheet of any locale can compute with the maps.

#include <filesystem>

#include "editor/parameter_sheet.h"

namespace fenrola {

// False, leaving no file, when it could not be written.
bool WriteSheetXlsx(const SheetContent& content, const std::filesystem::path& path, int language);

}  // namespace fenrola
