// The window's live side: monitor frames onto the labels and gauges, the operating point marked
// on every axis and map, and what the tick reads from the window.
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <optional>

#include "app/form_hlav.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "link/qt_text.h"
#include "model/parameters.h"
#include "monitor/marking.h"
#include "monitor/monitor_display.h"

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

// The map whose page is in front.
std::optional<FuelMap> PageInFront(const QTabWidget* pages) {
    for (const FuelMapDef& map : kFuelMapDefs) {
        if (TabIndex(map.page) == pages->currentIndex()) return map.id;
    }
    return std::nullopt;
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

void TFormHlav::WireLive() {
    for (QLabel* l : findChildren<QLabel*>()) live_labels_.insert(l->objectName(), l);
    for (Gauge* g : findChildren<Gauge*>()) live_gauges_.insert(g->objectName(), g);
    ext_monitor_ = findChild<QCheckBox*>(QStringLiteral("CheckBoxExtMonitor"));
    if (ext_monitor_)
        connect(ext_monitor_, &QCheckBox::clicked, this, &TFormHlav::CheckBoxExtMonitorClick);
}

// EXT_MON is the session's value; the check box shows it and the click changes it.
void TFormHlav::CheckBoxExtMonitorClick() {
    session_.SetExtMonitor(ext_monitor_->isChecked());
    if (QLabel* count = live_labels_.value(QStringLiteral("LabelPocetProgramovani")))
        count->setVisible(session_.ExtMonitor());
}

void TFormHlav::ShowExtMonitor() {
    if (ext_monitor_) ext_monitor_->setChecked(session_.ExtMonitor());
}

TickInputs TFormHlav::ReadTickInputs() const {
    return TickInputs{CheckBoxLadeniOn->isChecked(), PageInFront(PageControl1)};
}

void TFormHlav::ApplyReceive(const ReceiveEffects& fx) {
    if (fx.monitor) ShowMonitor(*fx.monitor);
    ApplyEffects(fx.transfer);
}

TFormHlav::LiveSlot& TFormHlav::LiveSlotOf(std::string_view name) {
    auto found = live_slots_.find(name);
    if (found == live_slots_.end()) {
        const QString key = QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
        LiveSlot slot;
        slot.label = live_labels_.value(key);
        slot.gauge = live_gauges_.value(key);
        found = live_slots_.emplace(std::string(name), std::move(slot)).first;
        if (QLabel* label = found->second.label) {
            if (!palette_watch_) palette_watch_ = new PaletteWatch(this);
            static_cast<PaletteWatch*>(palette_watch_)->Watch(label, &found->second.colour);
        }
    }
    return found->second;
}

void TFormHlav::ShowMonitor(const MonitorDisplay& shown) {
    // Until the unit's set is known, the advance is counted from the editor's reference angle:
    // marked in words, in italics and with the reason as a tool tip.
    const bool advance_guessed = shown.reading && !shown.reading->advanceFromUnit;
    for (const LabelShow& l : shown.labels) {
        LiveSlot& slot = LiveSlotOf(l.name);
        QLabel* label = slot.label;
        if (!label) continue;
        const bool advance = l.name == "LabelAdvance";
        if (l.text) {
            const bool guessed = advance && advance_guessed;
            // The same text as the last frame's, still on the label: nothing to do.
            if (slot.text != l.text || slot.guessed != guessed || slot.language != language_ ||
                label->text() != slot.shown) {
                QString text = QString::fromStdString(*l.text);
                if (guessed) text += Said(language_, Msg::AdvanceFromEditorMark);
                if (label->text() != text) label->setText(text);
                slot.text = l.text;
                slot.shown = std::move(text);
                slot.guessed = guessed;
                slot.language = language_;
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
        Gauge* gauge = LiveSlotOf(g.name).gauge;
        if (!gauge) continue;
        if (g.progress) gauge->SetProgress(*g.progress);
        if (g.bar) gauge->SetForeColour(ToColour(*g.bar));
    }
}

void TFormHlav::ShowAdvanceSource(QLabel* label, bool guessed) {
    QFont font = label->font();
    if (font.italic() != guessed) {
        font.setItalic(guessed);
        label->setFont(font);
    }
    const QString hint = guessed ? Said(language_, Msg::AdvanceFromEditorHint) : QString();
    if (label->toolTip() != hint) {
        label->setToolTip(hint);
        label->setAccessibleDescription(hint);
    }
}

// Greyed, still readable, while "No Connection" shows; the first good frame's values come back
// ungreyed in the same tick.
void TFormHlav::ShowLiveStale(bool stale) {
    if (stale == live_stale_) return;
    live_stale_ = stale;
    for (std::string_view name : LiveControlNames()) {
        const QString key = QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
        if (QLabel* label = live_labels_.value(key)) {
            if (stale) GreyWhenDisabled(label);
            label->setEnabled(!stale);
        }
        if (Gauge* gauge = live_gauges_.value(key)) gauge->setEnabled(!stale);
    }
}

}  // namespace fenrola
