/*
 * Turns status colours and values into control backgrounds and keeps text readable on them.
 * SetColour and Colour work on each control's own background role, and HeatColour blends from
 * white towards a cool or a warm end. ReadableOn and ReadablePalette use the sRGB relative
 * luminance from Luminance and ContrastRatio to shift a text colour towards black or white until
 * it reaches kReadableContrast.
 */
#include "editor/colours.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPalette>

namespace fenrola {

QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor WindowColour() {
    return QApplication::palette().color(QPalette::Base);
}

namespace {
// The role a control fills its background with: window for labels, base for edit boxes, button
// for check boxes.
QPalette::ColorRole RoleOf(const QWidget* control) {
    return control->backgroundRole();
}
}  // namespace

void SetColour(QWidget* control, const QColor& colour) {
    const QPalette::ColorRole role = RoleOf(control);
    // The palette change is skipped only when the background is already filled with that colour; a
    // control that does not yet fill its background gets the palette even if the colour matches.
    if (control->autoFillBackground() && control->palette().color(role) == colour) return;
    QPalette p = control->palette();
    p.setColor(role, colour);
    // Disabled (the coupled TP map 23 keeps its marks), the grey text still reads on the colour.
    const QPalette::ColorRole text = control->foregroundRole();
    p.setColor(QPalette::Disabled, text, ReadableOn(p.color(QPalette::Disabled, text), {colour}));
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

QColor Colour(const QWidget* control) {
    return control->palette().color(RoleOf(control));
}

QColor HeatColour(int value, int low, int high) {
    // An empty or reversed range gives white instead of dividing by zero.
    if (high <= low) return kWhite;
    const double t = std::clamp(static_cast<double>(value - low) / (high - low), 0.0, 1.0);
    const QColor cool(150, 190, 255);
    const QColor warm(255, 160, 140);
    const QColor& end = t < 0.5 ? cool : warm;
    // Example: low 0, high 100 and value 25 give t 0.25, the cool end and mix 0.5, so red becomes
    // 255+(150−255)·0.5 = 202.5, rounded to 203; green becomes 223 and blue stays 255.
    const double mix = t < 0.5 ? 1.0 - 2.0 * t : 2.0 * t - 1.0;  // 0 at white, 1 at the end
    const auto channel = [mix](int to) {
        return static_cast<int>(std::lround(255 + (to - 255) * mix));
    };
    return QColor(channel(end.red()), channel(end.green()), channel(end.blue()));
}

QColor ToColour(StatusColour colour) {
    switch (colour) {
        case StatusColour::ButtonFace:
            return ButtonFace();
        case StatusColour::Window:
            return WindowColour();
        case StatusColour::Red:
            return kRed;
        case StatusColour::Yellow:
            return kYellow;
        case StatusColour::Aqua:
            return kAqua;
        case StatusColour::Lime:
            return kLime;
        case StatusColour::Fuchsia:
            return kFuchsia;
        case StatusColour::White:
            return kWhite;
    }
    // Reached only for a value outside the enumerators.
    return ButtonFace();
}

namespace {

double Luminance(const QColor& colour) {
    const auto linear = [](double c) {
        // Undoes the sRGB transfer curve, so the channels are in linear light before they are
        // weighted.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Example: white's luminance 1 and black's 0 give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, std::initializer_list<QColor> backgrounds) {
    const auto reads = [&backgrounds](const QColor& c) {
        return std::all_of(backgrounds.begin(), backgrounds.end(), [&c](const QColor& b) {
            return ContrastRatio(c, b) >= kReadableContrast;
        });
    };
    if (reads(text)) return text;
    // Dark backgrounds want lighter text; the darkest of them decides.
    double darkest = 1.0;
    for (const QColor& b : backgrounds) darkest = std::min(darkest, Luminance(b));
    // A background with a luminance below 0.18 sends the text towards white; otherwise the text
    // moves towards black.
    const QColor end = darkest < 0.18 ? kWhite : QColor(Qt::black);
    constexpr int kSteps = 64;
    // Moves in 64 even steps from the text towards the end colour and returns the first mix that
    // reads on every background, so the colour changes only as much as the steps need; alpha is
    // kept.
    for (int step = 1; step <= kSteps; ++step) {
        const double mix = static_cast<double>(step) / kSteps;
        const auto channel = [mix](int from, int to) {
            return static_cast<int>(std::lround(from + (to - from) * mix));
        };
        const QColor c(channel(text.red(), end.red()), channel(text.green(), end.green()),
                       channel(text.blue(), end.blue()), text.alpha());
        if (reads(c)) return c;
    }
    // If no step reads on all backgrounds, the plain end colour is returned.
    return end;
}

QPalette ReadablePalette(QPalette palette) {
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const PaletteRolePair& pair : kPaletteTextPairs) {
            // A half-transparent text (the placeholder) shows blended into its background.
            const QColor background = palette.color(group, pair.background);
            QColor text = palette.color(group, pair.text);
            // When the blended colour already reads, the original half-transparent colour stays in
            // the palette; otherwise an opaque readable colour replaces it.
            if (text.alpha() < 255) {
                const double a = text.alphaF();
                const auto blend = [a](int t, int b) {
                    return static_cast<int>(std::lround(t * a + b * (1.0 - a)));
                };
                text = QColor(blend(text.red(), background.red()),
                              blend(text.green(), background.green()),
                              blend(text.blue(), background.blue()));
            }
            const QColor readable = ReadableOn(text, {background});
            if (readable != text) palette.setColor(group, pair.text, readable);
        }
    }
    return palette;
}

}  // namespace fenrola
