#include "app/wideband_part.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "app/wideband_dialog.h"
#include "editor/colours.h"
#include "editor/gauge.h"
#include "lang/wideband_texts.h"
#include "link/qt_serial_port.h"
#include "link/qt_text.h"
#include "session/tick.h"
#include "wideband/wideband_label.h"

namespace fenrola {

namespace {

// Under the live column, below the programming counter, above the bottom row.
constexpr QRect kLabelGeometry(728, 584, 244, 18);
constexpr QRect kGaugeGeometry(728, 602, 244, 14);
// The gauge spans the mixtures an engine runs at: rich full load to lean overrun.
constexpr double kGaugeLeanest = 1.30, kGaugeRichest = 0.70;

}  // namespace

WidebandPart::WidebandPart(PartContext context, QWidget& central, PortOpener* opener,
                           std::function<std::vector<SerialDevice>()> devices)
    : QObject(context.window),
      context_(std::move(context)),
      devices_(std::move(devices)),
      own_opener_(opener ? nullptr : std::make_unique<QtSerialPortOpener>()),
      opener_(opener ? opener : own_opener_.get()),
      input_(*opener_) {
    label_ = new QLabel(&central);
    label_->setObjectName(QStringLiteral("LabelWideband"));
    label_->setGeometry(kLabelGeometry);
    SetColour(label_, ButtonFace());
    gauge_ = new Gauge(&central);
    gauge_->setObjectName(QStringLiteral("CGaugeWideband"));
    gauge_->setGeometry(kGaugeGeometry);
    gauge_->SetRange(0, 100);
    gauge_->SetForeColour(kAqua);
    // Without a controller the live column stays as it always was.
    label_->hide();
    gauge_->hide();
}

WidebandPart::~WidebandPart() = default;

void WidebandPart::AddItem(QMenu& com_menu) {
    com_menu.addSeparator();
    MenuWideband = com_menu.addAction(QString());
    MenuWideband->setObjectName(QStringLiteral("MenuWideband"));
    connect(MenuWideband, &QAction::triggered, this, [this] { MenuWidebandClick(); });
    Retranslate();
}

void WidebandPart::MenuWidebandClick() {
    const std::vector<SerialDevice> present = devices_ ? devices_() : PresentSerialDevices();
    auto* dialog = new WidebandDialog(context_.window, context_.Language(), settings_, present);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const WidebandSettings chosen = dialog->Settings();
        if (chosen == settings_) return;
        Apply(chosen);
        if (SettingChanged) SettingChanged();
    });
    if (context_.dialog_open) {
        context_.dialog_open(*dialog);
    } else {
        dialog->open();
    }
}

void WidebandPart::Load(const std::filesystem::path& config_dir) {
    Apply(ReadWidebandSettings(config_dir));
}

void WidebandPart::Apply(const WidebandSettings& settings) {
    settings_ = settings;
    if (auto* real = dynamic_cast<QtSerialPortOpener*>(opener_)) real->SetBaud(settings_.baud);
    // A device that is not there yet is awaited, as the unit's is: the reason shows as stale.
    input_.Open(settings_.device, MakeWidebandDecoder(settings_), NowMs());
    shown_.clear();
    gauge_shown_ = -1;
    label_->setVisible(!settings_.device.empty());
    gauge_->setVisible(!settings_.device.empty());
    Show();
}

std::int64_t WidebandPart::NowMs() const {
    return ticks_ * kTickMs;
}

void WidebandPart::Tick() {
    ++ticks_;
    if (settings_.device.empty()) return;
    input_.Tick(NowMs());
    Show();
}

std::optional<double> WidebandPart::Lambda() const {
    if (settings_.device.empty()) return std::nullopt;
    return input_.Reading(NowMs()).Lambda();
}

void WidebandPart::Retranslate() {
    if (MenuWideband)
        MenuWideband->setText(Q(Pick(context_.Language(), WidebandMsg::MenuItem).value_or("")));
    shown_.clear();
    Show();
}

// Only what changed is written: the label is read by screen readers and repainted otherwise.
void WidebandPart::Show() {
    if (settings_.device.empty()) return;
    const WidebandReading reading = input_.Reading(NowMs());
    const QString text =
        Q(WidebandLabel(reading, settings_.Stoich(), settings_.showAfr, context_.Language()));
    if (text != shown_) {
        shown_ = text;
        label_->setText(text);
        label_->setAccessibleName(text);
    }
    int progress = 0;
    QString figures = QStringLiteral("");  // not null: a percentage of the gauge means nothing
    if (const std::optional<double> lambda = reading.Lambda()) {
        progress = static_cast<int>(
            std::lround((*lambda - kGaugeRichest) / (kGaugeLeanest - kGaugeRichest) * 100.0));
        figures = QStringLiteral("λ ") + QString::number(*lambda, 'f', 2);
    }
    gauge_->SetText(figures);
    progress = std::clamp(progress, 0, 100);
    if (progress != gauge_shown_) {
        gauge_shown_ = progress;
        gauge_->SetProgress(progress);
    }
    gauge_->setEnabled(reading.Lambda().has_value());
}

}  // namespace fenrola
