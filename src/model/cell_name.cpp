/*
 * Builds the readable name of a map cell from three fillings, the map's title, its row and its
 * column's speed, put into a form chosen by the reader. The command line gets a fixed English
 * form; a window language gets the messages' AnalysisPlace form. Speeds are grouped by thousands
 * with the language's separator.
 */
#include "model/cell_name.h"

#include "lang/messages.h"

namespace fenrola {

namespace {

// The command line's form; the window's is the analysis' place in the messages.
constexpr std::string_view kCommandLineForm = "%1, %2 %, %3 rpm";

// Languages other than Czech and German, kCommandLine included, group with ','.
std::string_view GroupSeparator(int language) {
    switch (language) {
        case kCzech:
            return "\u00a0";
        case kGerman:
            return ".";
        default:
            return ",";
    }
}

// The form with %1..%3 replaced in one pass, so that a filling holding "%2" stays as it is.
std::string Fill(std::string_view form, const std::string (&args)[3]) {
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '3') {
            out += args[form[i + 1] - '1'];
            ++i;
            continue;
        }
        out += form[i];
    }
    return out;
}

}  // namespace

std::string GroupedNumber(int language, int value) {
    // Negating in long long keeps the lowest int representable; the sign is put back at the end.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    const std::string_view separator = GroupSeparator(language);
    // Separators go in from the right so earlier positions stay valid: 1234567 gets one at 4
    // ("1234,567"), then one at 1 ("1,234,567").
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), separator);
    return (value < 0 ? "-" : "") + digits;
}

std::string SpeedText(int language, int speed, int other_speed) {
    std::string text = GroupedNumber(language, speed);
    if (other_speed != speed) text += "/" + GroupedNumber(language, other_speed);
    return text;
}

std::string CellName(int language, FuelMap map, int row, int speed) {
    return CellName(language, map, row, speed, speed);
}

std::string CellName(int language, FuelMap map, int row, int speed, int other_speed) {
    const Msg title = MapDef(map).title;
    if (language == kCommandLine) {
        return Fill(kCommandLineForm,
                    {std::string(MessageText(title).en), std::to_string(RowValue(map, row)),
                     SpeedText(language, speed, other_speed)});
    }
    // Where the language has no text for a message, the English text is used.
    const auto form = [language](Msg id) {
        return Pick(language, id).value_or(MessageText(id).en);
    };
    return Fill(form(Msg::AnalysisPlace), {std::string(form(title)), RowCaption(map, row),
                                           SpeedText(language, speed, other_speed)});
}

}  // namespace fenrola
