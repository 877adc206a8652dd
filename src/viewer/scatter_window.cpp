#include "viewer/scatter_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "link/qt_text.h"
#include "viewer/log_viewer.h"
#include "viewer/target_error.h"

namespace fenrola {

namespace {

// A map named by the log's first rows that name one is the one the ride ran on; reading further
// would cost a long log's text fields for nothing.
constexpr std::size_t kRowsToFindTheMap = 1000;

FuelMap RideMap(const RideLogTable& log) {
    const int column = log.Column(LogColumnId::Map);
    if (column < 0) return FuelMap::Tp14;
    const std::size_t rows = std::min(log.RowCount(), kRowsToFindTheMap);
    for (std::size_t r = 0; r < rows; ++r)
        if (const auto map = FindFuelMap(log.Text(r, column))) return *map;
    return FuelMap::Tp14;
}

QString Short(double value) {
    return QString::number(value, 'f', std::abs(value) >= 100 ? 0 : 1);
}

// Picks the item of a key, when the chooser has it.
bool Choose(QComboBox* box, const QString& key) {
    const int i = box->findData(key);
    if (i >= 0) box->setCurrentIndex(i);
    return i >= 0;
}

}  // namespace

LogColumnId LoadColumnOf(FuelMap map) {
    return MapDef(map).load == MapLoad::Throttle ? LogColumnId::Tp : LogColumnId::Iap;
}

ScatterWindow::ScatterWindow(LogViewer* viewer, int language)
    : QWidget(viewer, Qt::Window), viewer_(viewer), language_(language) {
    setObjectName(QStringLiteral("ScatterWindow"));
    resize(900, 640);
    x_label_ = new QLabel();
    y_label_ = new QLabel();
    colour_label_ = new QLabel();
    map_label_ = new QLabel();
    x_ = new QComboBox();
    x_->setObjectName(QStringLiteral("ScatterX"));
    y_ = new QComboBox();
    y_->setObjectName(QStringLiteral("ScatterY"));
    colour_ = new QComboBox();
    colour_->setObjectName(QStringLiteral("ScatterColour"));
    map_box_ = new QComboBox();
    map_box_->setObjectName(QStringLiteral("ScatterMap"));
    for (const FuelMap map : kFuelMaps) map_box_->addItem(QString(), static_cast<int>(map));
    x_label_->setBuddy(x_);
    y_label_->setBuddy(y_);
    colour_label_->setBuddy(colour_);
    map_label_->setBuddy(map_box_);

    auto* choosers = new QGridLayout();
    choosers->addWidget(x_label_, 0, 0);
    choosers->addWidget(x_, 0, 1);
    choosers->addWidget(y_label_, 0, 2);
    choosers->addWidget(y_, 0, 3);
    choosers->addWidget(colour_label_, 1, 0);
    choosers->addWidget(colour_, 1, 1);
    choosers->addWidget(map_label_, 1, 2);
    choosers->addWidget(map_box_, 1, 3);
    choosers->setColumnStretch(1, 1);
    choosers->setColumnStretch(3, 1);

    plot_ = new ScatterPlot();
    point_ = new QLabel();
    point_->setObjectName(QStringLiteral("ScatterPoint"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choosers);
    layout->addWidget(plot_, 1);
    layout->addWidget(point_);

    connect(plot_, &ScatterPlot::Hovered, this, &ScatterWindow::ShowPoint);
    for (QComboBox* box : {x_, y_, colour_})
        connect(box, &QComboBox::currentIndexChanged, this, &ScatterWindow::Refresh);
    connect(map_box_, &QComboBox::currentIndexChanged, this, &ScatterWindow::MapChanged);
    connect(viewer_, &LogViewer::ShownRowsChanged, this, &ScatterWindow::Refresh);

    Retranslate();
}

QString ScatterWindow::Text(ScatterMsg id) const {
    return Q(Pick(language_, id).value_or(ScatterText(id).en));
}

void ScatterWindow::SetLanguage(int language) {
    language_ = language;
    Retranslate();
    Refresh();
}

void ScatterWindow::Retranslate() {
    setWindowTitle(Text(ScatterMsg::ScatterTitle));
    x_label_->setText(Text(ScatterMsg::AxisX));
    y_label_->setText(Text(ScatterMsg::AxisY));
    colour_label_->setText(Text(ScatterMsg::Colour));
    map_label_->setText(Text(ScatterMsg::Map));
    constexpr ScatterMsg kMapNames[] = {ScatterMsg::MapTp14, ScatterMsg::MapTp23,
                                        ScatterMsg::MapIap};
    for (int i = 0; i < map_box_->count(); ++i) map_box_->setItemText(i, Text(kMapNames[i]));
    for (QComboBox* box : {x_, y_, colour_})
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, Caption(box->itemData(i).toString()));
    ShowPoint(std::nullopt);
}

QString ScatterWindow::Caption(const QString& key) const {
    if (key == kErrorKey) return Text(ScatterMsg::ErrorToTarget);
    const RideLogColumn* column = FindRideLogColumn(key.toStdString());
    return column ? Said(language_, column->caption) : key;
}

QString ScatterWindow::XColumn() const {
    return x_->currentData().toString();
}
QString ScatterWindow::YColumn() const {
    return y_->currentData().toString();
}
QString ScatterWindow::ColourKey() const {
    return colour_->currentData().toString();
}
FuelMap ScatterWindow::Map() const {
    return map_;
}
QString ScatterWindow::PointText() const {
    return point_->text();
}

void ScatterWindow::FillChoosers() {
    const RideLogTable& log = *table_;
    columns_ = log.columns;
    const QSignalBlocker quiet_x(x_), quiet_y(y_), quiet_colour(colour_), quiet_map(map_box_);
    for (QComboBox* box : {x_, y_, colour_}) box->clear();
    wideband_ = HasWidebandReadings(log);
    wideband_rows_ = log.RowCount();
    if (wideband_) colour_->addItem(Caption(kErrorKey), kErrorKey);
    for (const RideLogColumn& column : kRideLogColumnTable) {
        if (!Plotted(column) || log.Column(column.id) < 0) continue;
        const QString key = Q(column.name);
        for (QComboBox* box : {x_, y_, colour_}) box->addItem(Caption(key), key);
    }
    map_ = RideMap(log);
    map_box_->setCurrentIndex(map_box_->findData(static_cast<int>(map_)));
    Choose(x_, Q(RideLogColumnOf(LogColumnId::Rpm).name));
    Choose(y_, Q(RideLogColumnOf(LoadColumnOf(map_)).name));
    if (colour_->count() > 0 && colour_->itemData(0).toString() != kErrorKey)
        Choose(colour_, Q(RideLogColumnOf(LogColumnId::Lambda).name));
}

void ScatterWindow::MapChanged() {
    const FuelMap before = map_;
    map_ = static_cast<FuelMap>(map_box_->currentData().toInt());
    // A y that followed the map's load follows it on.
    if (YColumn() == Q(RideLogColumnOf(LoadColumnOf(before)).name)) {
        const QSignalBlocker quiet(y_);
        Choose(y_, Q(RideLogColumnOf(LoadColumnOf(map_)).name));
    }
    Refresh();
}

void ScatterWindow::LookForWideband() {
    const RideLogTable& log = *table_;
    if (wideband_ || log.RowCount() <= wideband_rows_) return;
    wideband_ =
        log.Range(log.Column(LogColumnId::LambdaWb), wideband_rows_, log.RowCount()).has_value();
    wideband_rows_ = log.RowCount();
    if (!wideband_) return;
    // Beside the channel chosen, which stays.
    const QSignalBlocker quiet(colour_);
    colour_->insertItem(0, Caption(kErrorKey), kErrorKey);
}

void ScatterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void ScatterWindow::closeEvent(QCloseEvent* event) {
    table_.reset();
    columns_.clear();
    plot_->SetInput({});
    QWidget::closeEvent(event);
}

void ScatterWindow::Refresh() {
    std::shared_ptr<const RideLogTable> table = viewer_->SharedTable();
    if (!table || !isVisible()) return;
    if (table != table_ || table->columns != columns_) {
        table_ = table;
        FillChoosers();
    }
    LookForWideband();
    const RideLogTable& log = *table_;
    const RowRange rows = viewer_->ShownRows();
    ScatterInput input;
    input.first = rows.first;
    input.end = std::min(rows.end, log.RowCount());
    const int xc = log.Column(XColumn().toStdString());
    const int yc = log.Column(YColumn().toStdString());
    const auto range = [&](int column) {
        const auto r = column >= 0 ? log.Range(column, input.first, input.end) : std::nullopt;
        if (!r) return BinAxis{0, 1, 1};
        return r->second > r->first ? BinAxis{r->first, r->second, 1}
                                    : BinAxis{r->first - 1, r->second + 1, 1};
    };
    input.xRange = range(xc);
    input.yRange = range(yc);
    input.xCaption = Caption(XColumn());
    input.yCaption = Caption(YColumn());
    if (xc >= 0 && yc >= 0) {
        input.x = [table, xc](std::size_t r) { return table->Number(r, xc); };
        input.y = [table, yc](std::size_t r) { return table->Number(r, yc); };
    }
    const QString colour = ColourKey();
    input.colourCaption = Caption(colour);
    if (colour == kErrorKey) {
        // The channel holds the set it reads, so the plot may keep it.
        struct ErrorChannel {
            LogViewSet set;
            std::unique_ptr<TargetErrorChannel> channel;
        };
        auto held = std::make_shared<ErrorChannel>();
        held->set = viewer_->CurrentSet();
        held->channel = std::make_unique<TargetErrorChannel>(log, map_, held->set.image,
                                                             held->set.targets.Of(map_));
        input.colour = [held, table](std::size_t r) { return (*held->channel)(r); };
        input.centred = true;
    } else if (const int cc = log.Column(colour.toStdString()); cc >= 0) {
        input.colour = [table, cc](std::size_t r) { return table->Number(r, cc); };
    }
    // The map's grid, where the plot's axes are the map's.
    if (XColumn() == Q(RideLogColumnOf(LogColumnId::Rpm).name) &&
        YColumn() == Q(RideLogColumnOf(LoadColumnOf(map_)).name)) {
        const ParameterImage image = viewer_->CurrentSet().image;
        const FuelMapDef& def = MapDef(map_);
        for (int i = 0; i < kAxisLength; ++i)
            input.gridX.push_back(image[def.speed_axis + i] * 100.0);
        for (const int row : def.rows) input.gridY.push_back(row);
    }
    plot_->SetInput(std::move(input));
    ShowPoint(std::nullopt);
}

void ScatterWindow::ShowPoint(const std::optional<ScatterPoint>& point) {
    if (!point || point->rows.rows == 0) {
        point_->setText(plot_->Bins().Binned() == 0 ? Text(ScatterMsg::NoRows)
                                                    : Text(ScatterMsg::NoPoint));
        return;
    }
    const QString x = Short(point->x), y = Short(point->y);
    const QString samples = QString::number(point->rows.rows);
    if (std::isnan(point->rows.meanColour)) {
        point_->setText(Text(ScatterMsg::PointNoColour).arg(x, y, samples));
        return;
    }
    QString mean = Short(point->rows.meanColour);
    if (ColourKey() == kErrorKey && point->rows.meanColour > 0) mean.prepend(QLatin1Char('+'));
    point_->setText(Text(ScatterMsg::Point).arg(x, y, samples, mean));
}

}  // namespace fenrola
