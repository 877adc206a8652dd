/*
 * Builds the technician-facing texts about type settings. Each phrase is a message form for the
 * language, with the English text as fallback, filled in with numbers and names. TypeSettingItems
 * turns a list of differing bytes into comma-separated items, and folds a run of bytes from one
 * type table into a single item. The other texts wrap those items with the type's label and the
 * note that a parameter file does not carry them. VerifyMismatchText rebuilds the unit's image by
 * overlaying one answered page on the set, then reuses the set comparison to find what differs.
 */
#include "model/type_settings_words.h"

#include <algorithm>
#include <initializer_list>

#include "lang/messages.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

// Labels of the parameters that also differ, at most this many before an ellipsis.
constexpr std::size_t kMaxParameterLabels = 6;

// When Pick has no text for this language, the English text from the message catalogue is used.
std::string_view Form(int language, Msg id) {
    return Pick(language, id).value_or(MessageText(id).en);
}

// The form with %1..%9 replaced in one pass, so that a filling holding "%2" stays as it is.
std::string Fill(std::string_view form, std::initializer_list<std::string> args) {
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        // A placeholder needs a digit 1..9 after the percent sign, so a trailing '%' or "%0" is
        // copied literally. Example: the form "page %1, byte %2" with the arguments {"1", "7"}
        // gives "page 1, byte 7".
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(form[i + 1] - '1');
            // A placeholder beyond the given arguments, such as %3 with two arguments, falls
            // through and is copied as written.
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Skips the digit so it is not copied after the filling.
                ++i;
                continue;
            }
        }
        out += form[i];
    }
    return out;
}

std::string Number(int value) {
    return std::to_string(value);
}

// The first index of the table holding an index, or -1 when no table does.
int TableOf(int image_index) {
    // Only the two type tables count, and each spans kAxisLength bytes from its first index.
    for (int first : {kTypeTable1, kTypeTable2}) {
        if (image_index >= first && image_index < first + kAxisLength) return first;
    }
    return -1;
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

}  // namespace

std::string TypeLabel(int code) {
    const std::string name = BikeTypeName(code);
    return name.empty() ? Number(code) : name;
}

std::string TypeSettingName(int language, int image_index) {
    return std::string(Form(language, image_index == kReferenceAngle ? Msg::TypeSettingAngle
                                                                     : Msg::CompareTypeSetting));
}

std::string TypeSettingPlaceText(int language, int image_index) {
    // An image index splits into page and byte as index = page * kPageSize + byte.
    return Fill(Form(language, Msg::TypeSettingPlace),
                {Number(image_index / kPageSize), Number(image_index % kPageSize)});
}

std::string TypeSettingItems(int language, const std::vector<TypeSettingDifference>& bytes) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const TypeSettingDifference& d = bytes[i];
        const int table = TableOf(d.image_index);
        if (table >= 0) {
            // Only adjacent entries in the same table are counted. A table whose bytes are
            // separated by other entries therefore yields more than one item.
            std::size_t end = i;
            while (end < bytes.size() && TableOf(bytes[end].image_index) == table) ++end;
            // The item gives the table's page, its first and last byte within that page, and how
            // many of its kAxisLength values differ, for example "10 of 10".
            items.push_back(Fill(Form(language, Msg::TypeSettingTableValues),
                                 {Number(table / kPageSize), Number(table % kPageSize),
                                  Number(table % kPageSize + kAxisLength - 1),
                                  Number(static_cast<int>(end - i)), Number(kAxisLength)}));
            // Moves to the last entry of the run, so the loop's ++i lands on the first entry past
            // the table.
            i = end - 1;
        } else if (d.image_index == kReferenceAngle) {
            items.push_back(
                Fill(Form(language, Msg::TypeSettingAngleValue), {Number(d.a), Number(d.b)}));
        } else {
            items.push_back(Fill(Form(language, Msg::TypeSettingByteValue),
                                 {Number(d.image_index / kPageSize),
                                  Number(d.image_index % kPageSize), Number(d.a), Number(d.b)}));
        }
    }
    return Join(items);
}

std::string TypeSettingsOffText(int language, std::string_view name, const TypeSettingsOff& off) {
    return Fill(Form(language, Msg::TypeSettingsOffType),
                {std::string(name), TypeLabel(off.code), TypeSettingItems(language, off.bytes)});
}

std::string NotInFileText(int language) {
    return std::string(Form(language, Msg::TypeSettingsNotInFile));
}

std::string VerifyMismatchText(int language, const ParameterImage& set, int page,
                               std::span<const std::uint8_t> unit_page) {
    // Page 0, pages from kPageCount on, and an answer of the wrong size are not checked, and each
    // yields an empty text.
    if (page < 1 || page >= kPageCount || unit_page.size() != kPageSize) return {};
    // Only the answered page is replaced, so every other page compares equal and only this page's
    // differences show up.
    ParameterImage unit = set;
    std::copy(unit_page.begin(), unit_page.end(), unit.page(page).begin());
    const SetComparison c = CompareSets(unit, set);
    // Without a type-setting difference, this text stays empty and the verify failure is described
    // elsewhere.
    if (c.type_settings.empty()) return {};
    const std::string settings = TypeSettingItems(language, c.type_settings);
    const std::string type = TypeLabel(set[kBike]);
    std::string text;
    if (c.parameters.empty()) {
        text = Fill(Form(language, Msg::VerifyTypeSettingsOnly), {Number(page), type, settings});
    } else {
        std::vector<std::string> labels;
        for (const ParameterDifference& d : c.parameters) {
            // The ellipsis is added only when a seventh difference exists. Exactly six differences
            // give six labels and no ellipsis.
            if (labels.size() == kMaxParameterLabels) {
                labels.push_back("…");
                break;
            }
            labels.push_back(d.Label());
        }
        text = Fill(Form(language, Msg::VerifyTypeSettingsAlso),
                    {Number(page), type, Join(labels), settings});
    }
    // The note that a file does not carry these settings always ends the text.
    return text + " " + NotInFileText(language);
}

}  // namespace fenrola
