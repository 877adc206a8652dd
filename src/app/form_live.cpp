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
#include "model/parameters.h"
#include "monitor/marking.h"
#include "monitor/monitor_display.h"
#include "monitor/tuning.h"

namespace fenrola {

namespace {

void Paint(QWidget* w, StatusColour c) {
    if (w) SetColour(w, ToColour(c));
}

// The map whose page is in front.
TuningPage PageInFront(const QTabWidget* pages) {
    struct MapPage {
        Grid cells;
        TuningPage page;
    };
    constexpr MapPage kMaps[] = {{Grid::Tp14Cells, TuningPage::Tp14},
                                 {Grid::Tp23Cells, TuningPage::Tp23},
                                 {Grid::IapCells, TuningPage::Iap}};
    for (const MapPage& m : kMaps) {
        if (TabIndex(ParameterOfGrid(m.cells)->page) == pages->currentIndex()) return m.page;
    }
    return TuningPage::Other;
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
    editor_->ShowMarking(
        fenrola::MarkOperatingPoint(point_, live_, state_.InTuningWindow, lambda_in_tolerance_));
}

}  // namespace fenrola
