// The window's live side: monitor frames onto the labels and gauges, the operating point marked
// on every axis and map, and the automatic tuning step.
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
#include "monitor/tuning.h"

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
    gas_ = findChild<QCheckBox*>(QStringLiteral("CheckBoxGas"));
    servo_group_ = findChild<QWidget*>(QStringLiteral("GroupBoxPrivera"));
    if (ext_monitor_) connect(ext_monitor_, &QCheckBox::clicked, this, &TFormHlav::CheckBoxExtMonitorClick);
}

void TFormHlav::CheckBoxExtMonitorClick() {
    if (QLabel* count = live_labels_.value(QStringLiteral("LabelPocetProgramovani")))
        count->setVisible(ext_monitor_->isChecked());
}

void TFormHlav::DecodeMonitorFrame(const Frame& frame) {
    MonitorContext ctx{image_, false, false, false, {}};
    ctx.ext_monitor = ext_monitor_ && ext_monitor_->isChecked();
    ctx.gas_enabled = gas_ && gas_->isChecked();
    ctx.servo_group_visible = servo_group_ && !servo_group_->isHidden();
    ctx.version_mismatch_text = VersionMismatchText.toStdString();
    const MonitorDisplay shown = fenrola::DecodeMonitorFrame(frame, ctx, live_);
    if (!shown.accepted) return;
    state_.NewMonitorFrame = true;
    state_.NoFrameTicks = 0;
    live_ = shown.live;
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

void TFormHlav::RunTuningStep() {
    const TuningEffects fx =
        TuningStep(state_, image_, live_, point_, PageInFront(PageControl1), lambda_in_tolerance_);
    if (fx.show_image) editor_->ShowImage();
    if (fx.show_gauge) CGaugeProgram->show();
    if (fx.error_text) {
        SetColour(LabelHlaseni, kRed);
        if (const auto text = Pick(state_.Language, *fx.error_text))
            LabelHlaseni->setText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    }
    if (fx.send) link_.Send(*fx.send);
}

void TFormHlav::MarkOperatingPoint() {
    point_ = ComputeOperatingPoint(live_, image_);
    const Marking m = fenrola::MarkOperatingPoint(point_, live_, state_.InTuningWindow, lambda_in_tolerance_);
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
