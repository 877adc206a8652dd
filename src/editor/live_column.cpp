#include "editor/live_column.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <optional>

#include "editor/colours.h"
#include "editor/gauge.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

void Paint(QWidget* w, StatusColour c) {
    if (w) SetColour(w, ToColour(c));
}

// How a stale label looks (disabled): mid-grey text that stays readable, and a status colour that
// would still claim its state ("is running" in lime) as a light grey of its lightness. Enabled,
// the label shows unchanged.
void GreyWhenDisabled(QWidget* w) {
    QPalette p = w->palette();
    QColor background = p.color(QPalette::Disabled, QPalette::Window);
    if (w->autoFillBackground()) {
        const QColor active = p.color(QPalette::Active, w->backgroundRole());
        const int grey = (active.lightness() + 3 * ButtonFace().lightness()) / 4;
        background = QColor::fromHsl(0, 0, grey);
        p.setColor(QPalette::Disabled, w->backgroundRole(), background);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               ReadableOn(QColor(120, 120, 120), {background}));
    w->setPalette(p);
}

// Forgets a live label's remembered colour whenever its palette changes, so that a colour put on
// it by anything but the tick is painted over by the next frame.
class PaletteWatch : public QObject {
  public:
    using QObject::QObject;
    void Watch(QWidget* label, std::optional<StatusColour>* colour) {
        colours_.insert(label, colour);
        label->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            if (std::optional<StatusColour>* colour = colours_.value(watched)) colour->reset();
        }
        return false;
    }

  private:
    QHash<const QObject*, std::optional<StatusColour>*> colours_;
};

}  // namespace

LiveColumn::LiveColumn(QWidget& root, const std::uint8_t* language)
    : root_(root), language_(language) {
    for (QLabel* l : root.findChildren<QLabel*>()) labels_.insert(l->objectName(), l);
    for (Gauge* g : root.findChildren<Gauge*>()) gauges_.insert(g->objectName(), g);
}

// The watch points into the slots.
LiveColumn::~LiveColumn() {
    delete palette_watch_;
}

LiveColumn::Slot& LiveColumn::SlotOf(std::string_view name) {
    auto found = slots_.find(name);
    if (found == slots_.end()) {
        const QString key = QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
        Slot slot;
        slot.label = labels_.value(key);
        slot.gauge = gauges_.value(key);
        found = slots_.emplace(std::string(name), std::move(slot)).first;
        if (QLabel* label = found->second.label) {
            if (!palette_watch_) palette_watch_ = new PaletteWatch(&root_);
            static_cast<PaletteWatch*>(palette_watch_)->Watch(label, &found->second.colour);
        }
    }
    return found->second;
}

void LiveColumn::ShowMonitor(const MonitorDisplay& shown) {
    // Until the unit's set is known, the advance is counted from the editor's reference angle:
    // marked in words, in italics and with the reason as a tool tip.
    const bool advance_guessed = shown.reading && !shown.reading->advanceFromUnit;
    for (const LabelShow& l : shown.labels) {
        Slot& slot = SlotOf(l.name);
        QLabel* label = slot.label;
        if (!label) continue;
        const bool advance = l.name == "LabelAdvance";
        if (l.text) {
            const bool guessed = advance && advance_guessed;
            // The same text as the last frame's, still on the label: nothing to do.
            if (slot.text != l.text || slot.guessed != guessed || slot.language != *language_ ||
                label->text() != slot.shown) {
                QString text = QString::fromStdString(*l.text);
                if (guessed) text += Said(*language_, Msg::AdvanceFromEditorMark);
                if (label->text() != text) label->setText(text);
                slot.text = l.text;
                slot.shown = std::move(text);
                slot.guessed = guessed;
                slot.language = *language_;
            }
        }
        if (advance && shown.reading) ShowAdvanceSource(label, advance_guessed);
        if (l.colour && slot.colour != l.colour) {
            Paint(label, *l.colour);
            slot.colour = l.colour;  // after the palette's change has been told
        }
        if (l.visible && label->isHidden() == *l.visible) label->setVisible(*l.visible);
    }
    for (const GaugeShow& g : shown.gauges) {
        Gauge* gauge = SlotOf(g.name).gauge;
        if (!gauge) continue;
        if (g.progress) gauge->SetProgress(*g.progress);
        if (g.bar) gauge->SetForeColour(ToColour(*g.bar));
    }
}

void LiveColumn::ShowAdvanceSource(QLabel* label, bool guessed) {
    QFont font = label->font();
    if (font.italic() != guessed) {
        font.setItalic(guessed);
        label->setFont(font);
    }
    const QString hint = guessed ? Said(*language_, Msg::AdvanceFromEditorHint) : QString();
    if (label->toolTip() != hint) {
        label->setToolTip(hint);
        label->setAccessibleDescription(hint);
    }
}

// Greyed, still readable, while "No Connection" shows; the first good frame's values come back
// ungreyed in the same tick.
void LiveColumn::ShowStale(bool stale) {
    if (stale == stale_) return;
    stale_ = stale;
    for (std::string_view name : LiveControlNames()) {
        const QString key = QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
        if (QLabel* label = labels_.value(key)) {
            if (stale) GreyWhenDisabled(label);
            label->setEnabled(!stale);
        }
        if (Gauge* gauge = gauges_.value(key)) gauge->setEnabled(!stale);
    }
}

}  // namespace fenrola
