#pragma once
// How the window's language writes numbers and dates, shared by every layer with Qt widgets.

#include <QLocale>

#include "lang/texts.h"

namespace fenrola {

// Czech groups thousands with a no-break space, German with '.', English with ',', whatever the
// system's locale says; an index outside 0..2 gives English.
inline QLocale LanguageLocale(int language) {
    switch (language) {
        case kCzech:
            return QLocale(QLocale::Czech, QLocale::Czechia);
        case kGerman:
            return QLocale(QLocale::German, QLocale::Germany);
        default:
            return QLocale(QLocale::English, QLocale::UnitedKingdom);
    }
}

}  // namespace fenrola
