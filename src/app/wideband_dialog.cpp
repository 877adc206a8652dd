#include "app/wideband_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "lang/wideband_texts.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

QString T(int language, WidebandMsg id) {
    return Q(Pick(language, id).value_or(std::string_view{}));
}

}  // namespace

WidebandDialog::WidebandDialog(QWidget* parent, int language, const WidebandSettings& settings,
                               const std::vector<SerialDevice>& devices)
    : QDialog(parent), language_(language), original_(settings) {
    setObjectName(QStringLiteral("WidebandDialog"));
    setWindowTitle(T(language, WidebandMsg::Title));
    auto* form = new QFormLayout(this);
    const auto add = [this, form](WidebandMsg caption, QWidget* field, const char* name) {
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(T(language_, caption), field);
    };

    device_ = new QComboBox(this);
    device_->setEditable(true);
    device_->addItem(T(language, WidebandMsg::NoDevice), QString());
    for (const SerialDevice& d : devices) {
        device_->addItem(SerialDeviceMenuText(language, d), Q(d.path));
    }
    const int known = device_->findData(Q(settings.device));
    if (known >= 0) {
        device_->setCurrentIndex(known);
    } else {
        device_->setEditText(Q(settings.device));
    }
    add(WidebandMsg::Device, device_, "ComboWidebandDevice");

    baud_ = new QComboBox(this);
    for (const int baud : kWidebandBauds) baud_->addItem(QString::number(baud), baud);
    baud_->setCurrentIndex(std::max(0, baud_->findData(settings.baud)));
    add(WidebandMsg::Baud, baud_, "ComboWidebandBaud");

    format_ = new QComboBox(this);
    format_->addItem(T(language, WidebandMsg::FormatText), static_cast<int>(WidebandFormat::kText));
    format_->addItem(T(language, WidebandMsg::FormatMts), static_cast<int>(WidebandFormat::kMts));
    format_->setCurrentIndex(settings.format == WidebandFormat::kMts ? 1 : 0);
    add(WidebandMsg::Format, format_, "ComboWidebandFormat");

    sends_afr_ = new QCheckBox(T(language, WidebandMsg::TextSendsAfr), this);
    sends_afr_->setObjectName(QStringLiteral("CheckWidebandSendsAfr"));
    sends_afr_->setChecked(settings.textSendsAfr);
    form->addRow(QString(), sends_afr_);

    fuel_ = new QComboBox(this);
    for (const WidebandMsg fuel : {WidebandMsg::FuelPetrol, WidebandMsg::FuelE10,
                                   WidebandMsg::FuelE85, WidebandMsg::FuelOther}) {
        fuel_->addItem(T(language, fuel));
    }
    fuel_->setCurrentIndex(static_cast<int>(settings.fuel));
    add(WidebandMsg::Fuel, fuel_, "ComboWidebandFuel");

    stoich_ = new QDoubleSpinBox(this);
    stoich_->setDecimals(1);
    stoich_->setSingleStep(0.1);
    stoich_->setRange(kLowestStoich, kHighestStoich);
    stoich_->setValue(settings.Stoich());
    add(WidebandMsg::StoichRatio, stoich_, "SpinWidebandStoich");

    show_ = new QComboBox(this);
    show_->addItem(T(language, WidebandMsg::ShowLambda));
    show_->addItem(T(language, WidebandMsg::ShowAfr));
    show_->setCurrentIndex(settings.showAfr ? 1 : 0);
    add(WidebandMsg::ShowAs, show_, "ComboWidebandShow");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    connect(format_, &QComboBox::currentIndexChanged, this, [this] { FollowChoices(); });
    connect(fuel_, &QComboBox::currentIndexChanged, this, [this] { FollowChoices(); });
    FollowChoices();
}

// A fuel of the list has its ratio; only "Other" takes one typed. AFR lines only in text format.
void WidebandDialog::FollowChoices() {
    static constexpr double kRatios[] = {kStoichPetrol, kStoichE10, kStoichE85};
    const int fuel = fuel_->currentIndex();
    const bool other = fuel == static_cast<int>(WidebandFuel::kOther);
    if (!other && fuel >= 0) stoich_->setValue(kRatios[fuel]);
    stoich_->setEnabled(other);
    sends_afr_->setEnabled(format_->currentIndex() == 0);
}

WidebandSettings WidebandDialog::Settings() const {
    WidebandSettings settings;
    // A device from the list is kept by its path; what is typed, as typed.
    const int index = device_->currentIndex();
    const QString typed = device_->currentText().trimmed();
    settings.device = (index >= 0 && device_->itemText(index) == device_->currentText())
                          ? device_->itemData(index).toString().toStdString()
                          : typed.toStdString();
    settings.baud = baud_->currentData().toInt();
    settings.format = static_cast<WidebandFormat>(format_->currentData().toInt());
    settings.textSendsAfr = settings.format == WidebandFormat::kText && sends_afr_->isChecked();
    settings.fuel = static_cast<WidebandFuel>(fuel_->currentIndex());
    settings.otherStoich =
        settings.fuel == WidebandFuel::kOther ? stoich_->value() : original_.otherStoich;
    settings.showAfr = show_->currentIndex() == 1;
    return settings;
}

}  // namespace fenrola
