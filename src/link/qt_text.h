#pragma once
// The one conversion of the plain layers' UTF-8 texts into Qt strings. It lives in the lowest
// layer that has Qt, so that the session, the editor, the viewer and the window all share it.

#include <QString>
#include <string_view>

#include "lang/messages.h"
#include "lang/texts.h"

namespace fenrola {

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A message in a language; English for a language outside the three.
inline QString Said(int language, Msg id) {
    return Q(Pick(language, id).value_or(MessageText(id).en));
}

// A message with what fills its places. A filling that holds "%2" itself stays as it is.
inline QString FilledMessage(int language, Msg id, const QString& first = {},
                             const QString& second = {}) {
    QString form = Said(language, id);
    if (form.contains(QLatin1String("%2"))) return form.arg(first, second);
    if (form.contains(QLatin1String("%1"))) return form.arg(first);
    return form;
}

}  // namespace fenrola
