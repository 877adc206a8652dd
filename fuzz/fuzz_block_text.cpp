// Fuzz target for pasted clipboard text: any bytes are read as a block of numbers and pasted into
// a map; a refused text or paste must leave the map as it was, an accepted one a valid image.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/block_edit.h"
#include "model/block_text.h"
#include "model/image_layout.h"
#include "model/validate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenrola;
    if (size == 0) return 0;
    // The first byte picks the cell pasted at and the coupling, the rest is the text.
    const int at = data[0] % kMapSize;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const BlockText parsed = ParseBlockText(text);
    if (parsed.error != BlockTextError::kNone) {
        if (!parsed.rows.empty()) std::abort();
        return 0;
    }
    ParameterImage image;
    image[kTpsMode] =
        static_cast<std::uint8_t>(data[0] >= 128 ? TpsMode::Coupled : TpsMode::Separate);
    ValidateImage(image);
    const ParameterImage before = image;
    const BlockResult result =
        PasteBlock(image, Grid::Tp14Cells, at / kMapColumns, at % kMapColumns, parsed.rows);
    if (!result.Done() && image != before) std::abort();
    ParameterImage validated = image;
    ValidateImage(validated);
    if (validated != image) std::abort();
    return 0;
}
