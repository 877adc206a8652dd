#pragma once
// A message of the messages table in a language, with what fills its places, as a Qt string.

#include <QString>

#include "lang/messages.h"
#include "lang/texts.h"

namespace fenrola {

// English outside the three languages. A filling that holds "%2" itself stays as it is.
inline QString FilledMessage(int language, Msg id, const QString& first = {},
                             const QString& second = {}) {
    const std::string_view text = Pick(language, id).value_or(MessageText(id).en);
    const QString form = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (form.contains(QLatin1String("%2"))) return form.arg(first, second);
    if (form.contains(QLatin1String("%1"))) return form.arg(first);
    return form;
}

}  // namespace fenrola
