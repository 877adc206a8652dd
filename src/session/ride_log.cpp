#include "session/ride_log.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "model/image_layout.h"
#include "model/operating_point.h"
#include "session/ride_log_csv.h"

namespace fenrola {
namespace {

// A row under construction; a leading empty field still counts as a field.
struct CsvRow {
    std::string text;
    bool started = false;
};

void Field(CsvRow& row, std::string_view text) {
    if (row.started) row.text += kRideLogSeparator;
    row.started = true;
    row.text += text;
}
void Field(CsvRow& row, std::int64_t value) {
    Field(row, std::string_view(std::to_string(value)));
}
void Field(CsvRow& row, const std::optional<int>& value) {
    if (value) {
        Field(row, std::int64_t{*value});
    } else {
        Field(row, std::string_view());
    }
}
void Decimal(CsvRow& row, double value) {
    Field(row, std::string_view(OneDecimal(value)));
}
// A number with `decimals` places and a decimal point whatever the locale.
void Fixed(CsvRow& row, double value, int decimals) {
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed, decimals);
    Field(row, error == std::errc() ? std::string_view(text.data(), end) : std::string_view());
}

std::string Line(const auto& names) {
    CsvRow line;
    for (std::string_view name : names) Field(line, name);
    return line.text + '\n';
}

}  // namespace

std::string_view ActiveMapName(std::optional<FuelMap> map) {
    return map ? FuelMapName(*map) : kNoMapName;
}

MapCellRef ActiveMapCell(const LiveValues& live, const ParameterImage& image,
                         std::optional<FuelMap> page) {
    if (live.rpm == 0 || live.mapInactive != 0) return {};
    const OperatingPoint point = ComputeOperatingPoint(live, image);
    const FuelMap map = live.tpLoad == 0        ? FuelMap::Iap
                        : page == FuelMap::Tp23 ? FuelMap::Tp23
                                                : FuelMap::Tp14;
    const MapCellRef cell{map, RowOn(point, map), ColumnOn(point, map)};
    // An axis the image leaves off the grid marks no cell in the editor either.
    if (cell.row >= kMapRows || cell.column >= kMapColumns) return {};
    return cell;
}

std::string WallTimeText(const QDateTime& time) {
    // Rows come a few a second: the date, the second and the zone are formatted once a second
    // and only the milliseconds per row.
    struct Cache {
        qint64 second = std::numeric_limits<qint64>::min();
        std::string head, zone;
    };
    thread_local Cache cache;
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cache.second) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000).toLocalTime();
        // Qt writes "Z" for UTC; the offset is spelled out so every row reads alike.
        const int offset = local.offsetFromUtc();
        const int minutes = (offset < 0 ? -offset : offset) / 60;
        cache.zone = QStringLiteral("%1%2:%3")
                         .arg(offset < 0 ? '-' : '+')
                         .arg(minutes / 60, 2, 10, QChar('0'))
                         .arg(minutes % 60, 2, 10, QChar('0'))
                         .toStdString();
        cache.head = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")).toStdString();
        cache.second = second;
    }
    const int milli = static_cast<int>(ms - second * 1000);
    std::string text = cache.head;
    text += static_cast<char>('0' + milli / 100);
    text += static_cast<char>('0' + milli / 10 % 10);
    text += static_cast<char>('0' + milli % 10);
    return text + cache.zone;
}

std::string RideLogHeader() {
    return Line(kRideLogColumns);
}

std::string FrameHex(const Frame& frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(frame.size() * 2);
    for (const std::uint8_t b : frame) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

std::optional<Frame> FrameFromHex(std::string_view hex) {
    Frame frame{};
    if (!DecodeFrameHex(hex, frame)) return std::nullopt;
    return frame;
}

namespace {

void SampleField(CsvRow& row, LogColumnId column, const RideLogSample& s) {
    const LiveReading& r = s.reading;
    const bool no_map = !s.cell.map;
    switch (column) {
        case LogColumnId::TimeMs:
            return Field(row, s.timeMs);
        case LogColumnId::WallTime:
            return Field(row, std::string_view(WallTimeText(s.wallTime)));
        case LogColumnId::Rpm:
            return Field(row, std::int64_t{r.rpm});
        case LogColumnId::Tp:
            return Field(row, r.tpPercent);
        case LogColumnId::Iap:
            return Field(row, r.iapPercent);
        case LogColumnId::Lambda:
            return Field(row, std::int64_t{r.lambdaMv});
        case LogColumnId::LambdaWb:
        case LogColumnId::AfrWb: {
            // A controller that sends nothing usable leaves both empty, never a made-up value.
            const std::optional<double>& lambda = s.wideband.lambda;
            if (!lambda || !std::isfinite(*lambda) || *lambda <= 0 || *lambda > 100)
                return Field(row, std::string_view());
            if (column == LogColumnId::LambdaWb) return Fixed(row, *lambda, 3);
            return Fixed(row, *lambda * s.wideband.stoich, 2);
        }
        case LogColumnId::Coolant:
            return Field(row, r.coolantC);
        case LogColumnId::Air:
            return Field(row, r.airC);
        case LogColumnId::Ap:
            if (r.apFailed) return Field(row, std::string_view());
            return Decimal(row, r.apKpa);
        case LogColumnId::Supply:
            return Decimal(row, r.SupplyVolts());
        case LogColumnId::Advance:
            // An advance from the editor's set may be tens of degrees off the unit's: left out.
            return Field(row, r.advanceFromUnit ? std::optional<int>(r.advanceDeg) : std::nullopt);
        case LogColumnId::Inj14:
            return Field(row, std::int64_t{r.inj14Us});
        case LogColumnId::Inj23:
            return Field(row, std::int64_t{r.inj23Us});
        case LogColumnId::Duty:
            return Field(row, std::int64_t{r.dutyPercent});
        case LogColumnId::CorrTw:
            return Decimal(row, r.corrTwPercent);
        case LogColumnId::CorrAt:
            return Decimal(row, r.corrAtPercent);
        case LogColumnId::CorrAp:
            return Decimal(row, r.corrApPercent);
        case LogColumnId::CorrStart:
            return Decimal(row, r.corrStartPercent);
        case LogColumnId::CorrU:
            return Field(row, std::int64_t{r.corrUUs});
        case LogColumnId::Map:
            return Field(row, ActiveMapName(s.cell.map));
        case LogColumnId::MapRow:
            return Field(row, no_map ? std::optional<int>() : s.cell.row + 1);
        case LogColumnId::MapCol:
            return Field(row, no_map ? std::optional<int>() : s.cell.column + 1);
        case LogColumnId::Tuning:
            return Field(row, std::int64_t{s.tuning ? 1 : 0});
        case LogColumnId::FrameHex:
            return Field(row, std::string_view(s.frameHex));
        case LogColumnId::Count_:
            break;
    }
}

}  // namespace

std::string RideLogRow(const RideLogSample& sample) {
    CsvRow row;
    for (const RideLogColumn& column : kRideLogColumnTable) SampleField(row, column.id, sample);
    return row.text + '\n';
}

std::string RideLogGapRow(std::int64_t time_ms, const QDateTime& wall) {
    CsvRow row;
    for (const RideLogColumn& column : kRideLogColumnTable) {
        switch (column.kind) {
            case LogColumnKind::Time:
                Field(row, time_ms);
                break;
            case LogColumnKind::WallTime:
                Field(row, std::string_view(WallTimeText(wall)));
                break;
            case LogColumnKind::MapName:
                Field(row, kNoMapName);
                break;
            default:
                Field(row, std::string_view());
        }
    }
    return row.text + '\n';
}

std::string TuningJournalHeader() {
    return Line(kTuningJournalColumns);
}

std::string TuningJournalRow(std::int64_t time_ms, const QDateTime& wall,
                             const TuningCorrection& c) {
    CsvRow row;
    Field(row, time_ms);
    Field(row, std::string_view(WallTimeText(wall)));
    Field(row, FuelMapName(c.map));
    Field(row, std::int64_t{c.row + 1});
    Field(row, std::int64_t{c.column + 1});
    Field(row, std::int64_t{c.oldValue});
    Field(row, std::int64_t{c.newValue});
    Field(row, std::int64_t{c.lambdaMv});
    Field(row, std::string_view());  // the version column
    return row.text + '\n';
}

}  // namespace fenrola
