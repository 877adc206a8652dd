// The window's live side: monitor frames onto the labels and gauges, the operating point marked
// on every axis and map, and what the tick reads from the window.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/form_hlav.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "monitor/marking.h"
#include "monitor/monitor_display.h"

namespace fenrola {

namespace {

QColor ToColour(StatusColour c) {
    switch (c) {
        case StatusColour::ButtonFace: return ButtonFace();
        case StatusColour::Window: return WindowColour();
        case StatusColour::Red: return kRed;
        case StatusColour::Yellow: return kYellow;
        case StatusColour::Aqua: return kAqua;
        case StatusColour::Lime: return kLime;
        case StatusColour::Fuchsia: return kFuchsia;
        case StatusColour::White: return kWhite;
    }
    return ButtonFace();
}

void Paint(QWidget* w, StatusColour c) {
    if (w) SetColour(w, ToColour(c));
}

TuningPage PageInFront(const QTabWidget* pages) {
    switch (pages->currentIndex()) {
        case 1: return TuningPage::Tp14;
        case 2: return TuningPage::Tp23;
        case 3: return TuningPage::Iap;
        default: return TuningPage::Other;
    }
}

}  // namespace

void TFormHlav::WireLive() {
    for (QLabel* l : findChildren<QLabel*>()) live_labels_.insert(l->objectName(), l);
    for (Gauge* g : findChildren<Gauge*>()) live_gauges_.insert(g->objectName(), g);
    ext_monitor_ = findChild<QCheckBox*>(QStringLiteral("CheckBoxExtMonitor"));
    if (ext_monitor_) connect(ext_monitor_, &QCheckBox::clicked, this, &TFormHlav::CheckBoxExtMonitorClick);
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

void TFormHlav::ShowMonitor(const MonitorDisplay& shown) {
    for (const LabelShow& l : shown.labels) {
        QLabel* label = live_labels_.value(QLatin1String(l.name.data(), static_cast<qsizetype>(l.name.size())));
        if (!label) continue;
        if (l.text) {
            const QString text = QString::fromStdString(*l.text);
            if (label->text() != text) label->setText(text);
        }
        if (l.colour) Paint(label, *l.colour);
        if (l.visible && label->isHidden() == *l.visible) label->setVisible(*l.visible);
    }
    for (const GaugeShow& g : shown.gauges) {
        Gauge* gauge = live_gauges_.value(QLatin1String(g.name.data(), static_cast<qsizetype>(g.name.size())));
        if (!gauge) continue;
        if (g.progress) gauge->SetProgress(*g.progress);
        if (g.bar) gauge->SetForeColour(ToColour(*g.bar));
    }
}

void TFormHlav::ShowMarking(const Marking& m) {
    const auto& labels = editor_->GridLabels();
    const auto& edits = editor_->GridEdits();
    for (std::size_t k = 0; k < 10; ++k) {
        Paint(labels[k], m.tpRowLabels[k]);
        Paint(labels[10 + k], m.tpRowLabels[k]);
        Paint(labels[20 + k], m.iapRowLabels[k]);
        Paint(edits[k], m.advanceSpeed[k]);
        Paint(edits[10 + k], m.advanceSpeed[k]);
        Paint(edits[20 + k], m.tp14Speed[k]);
        Paint(edits[30 + k], m.tp23Speed[k]);
        Paint(edits[40 + k], m.iapSpeed[k]);
        Paint(edits[350 + k], m.servoSpeed[k]);
        Paint(edits[360 + k], m.servoSpeed[k]);
    }
    for (std::size_t c = 0; c < 100; ++c) {
        Paint(edits[50 + c], m.tp14Cells[c]);
        Paint(edits[150 + c], m.tp23Cells[c]);
        Paint(edits[250 + c], m.iapCells[c]);
    }
    for (std::size_t t = 0; t < 5; ++t) {
        Paint(edits[370 + t], m.coolant[t]);
        Paint(edits[375 + t], m.air[t]);
    }
}

}  // namespace fenrola
