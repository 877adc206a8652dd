#include "editor/reference_tint.h"

#include <algorithm>
#include <cmath>

#include "editor/colours.h"
#include "editor/language.h"
#include "lang/reference_texts.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

// The difference at which the colour is full.
constexpr double kFullPercent = 20.0;

QString T(int language, ReferenceMsg id) {
    return Q(Pick(language, id).value_or(ReferenceText(id).en));
}

}  // namespace

QColor ReferenceColour(const ReferenceDifference& difference) {
    if (difference.side == ReferenceSide::kEqual) return WindowColour();
    const QColor& end = difference.side == ReferenceSide::kMore ? kReferenceMore : kReferenceLess;
    const double size =
        difference.percent ? std::min(std::abs(*difference.percent) / kFullPercent, 1.0) : 1.0;
    const double mix = 1.0 / 3.0 + 2.0 / 3.0 * size;
    const auto channel = [mix](int to) {
        return static_cast<int>(std::lround(255 + (to - 255) * mix));
    };
    return QColor(channel(end.red()), channel(end.green()), channel(end.blue()));
}

std::vector<QColor> ReferenceTints(const ParameterImage& now, const ParameterImage& reference,
                                   Grid grid) {
    std::vector<QColor> tints;
    for (const ReferenceDifference& d : GridDifferences(now, reference, grid))
        tints.push_back(ReferenceColour(d));
    return tints;
}

QString PercentText(int language, const ReferenceDifference& difference) {
    if (!difference.percent) return {};
    if (difference.side == ReferenceSide::kEqual) return QStringLiteral("0 %");
    const QString number = LanguageLocale(language).toString(*difference.percent, 'f', 1);
    return (*difference.percent > 0 ? QStringLiteral("+") : QString()) + number +
           QStringLiteral(" %");
}

QString ReferenceTip(int language, const ReferenceDifference& difference) {
    const QString reference = LanguageLocale(language).toString(difference.reference);
    if (difference.side == ReferenceSide::kEqual)
        return T(language, ReferenceMsg::TipEqual).arg(reference);
    if (!difference.percent) return T(language, ReferenceMsg::TipNoPercent).arg(reference);
    // The percent text carries its own " %".
    QString percent = PercentText(language, difference);
    percent.chop(2);
    return T(language, ReferenceMsg::Tip).arg(reference, percent);
}

}  // namespace fenrola
