#pragma once
// The one conversion of the plain layers' UTF-8 texts into Qt strings.

#include <QString>
#include <string_view>

#include "lang/messages.h"

namespace fenrola {

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A message in a language; English for a language outside the three.
inline QString Said(int language, Msg id) {
    return Q(Pick(language, id).value_or(MessageText(id).en));
}

}  // namespace fenrola
