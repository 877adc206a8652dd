#pragma once
// A hint "short|long": the short part is the tool tip, the long part goes to the status bar.
// A hint without a bar is used whole in both places.

#include <QAction>
#include <QWidget>

namespace fenrola {

struct HintParts {
    QString tip;
    QString status;
};

inline HintParts SplitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

template <typename T>
void SetHint(T* target, const QString& hint) {
    const HintParts parts = SplitHint(hint);
    target->setToolTip(parts.tip);
    target->setStatusTip(parts.status);
}

}  // namespace fenrola
