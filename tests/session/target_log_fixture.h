#pragma once
// Ride logs typed by field for the analysis toward the targets: each row's readings chosen, the
// other fields as a warm, steady engine on throttle map 14 leaves them, a row every 100 ms.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "session/ride_log.h"
#include "session/ride_log_columns.h"
#include "session/target_analysis.h"

namespace fenrola::target_fixture {

// One row of the log.
struct Row {
    int timeMs = 0;
    std::optional<int> rpm = 3000;  // none: a pause of the connection
    std::optional<int> tp = 40;
    int iap = 50;
    int lambdaMv = 800;
    std::optional<double> lambdaWb;
    std::optional<int> coolant = 85;
    int injection = 3000;
    // Percent of the cell's fuel, as the unit reports them: 100 is none.
    double corrTw = 100, corrAt = 100, corrAp = 100, corrStart = 100;
    std::string map = "TP14";
};

inline std::string Number(std::optional<double> value, const char* format = "%g") {
    if (!value) return {};
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

inline std::string Field(const Row& r, LogColumnId id) {
    const auto whole = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string(); };
    switch (id) {
        case LogColumnId::TimeMs:
            return std::to_string(r.timeMs);
        case LogColumnId::WallTime:
            return "2026-12-13T05:40:12.250+01:00";
        case LogColumnId::Rpm:
            return whole(r.rpm);
        case LogColumnId::Tp:
            return whole(r.tp);
        case LogColumnId::Iap:
            return std::to_string(r.iap);
        case LogColumnId::Lambda:
            return std::to_string(r.lambdaMv);
        case LogColumnId::Coolant:
            return whole(r.coolant);
        case LogColumnId::Inj14:
        case LogColumnId::Inj23:
            return std::to_string(r.injection);
        case LogColumnId::CorrTw:
            return Number(r.corrTw);
        case LogColumnId::CorrAt:
            return Number(r.corrAt);
        case LogColumnId::CorrAp:
            return Number(r.corrAp);
        case LogColumnId::CorrStart:
            return Number(r.corrStart);
        case LogColumnId::Map:
            return r.map;
        case LogColumnId::LambdaWb:
            return Number(r.lambdaWb, "%.3f");
        case LogColumnId::AfrWb:
            return Number(r.lambdaWb ? std::optional<double>(*r.lambdaWb * 14.7) : std::nullopt,
                          "%.2f");
        default:
            return {};
    }
}

// The log of the rows.
inline std::string TargetLog(const std::vector<Row>& rows) {
    std::string text = RideLogHeader();
    for (const Row& r : rows) {
        bool first = true;
        for (const RideLogColumn& c : kRideLogColumnTable) {
            if (!first) text += ',';
            first = false;
            text += Field(r, c.id);
        }
        text += '\n';
    }
    return text;
}

// `count` rows like `row` every 100 ms from `from_ms`, appended to `rows`.
inline void Hold(std::vector<Row>& rows, Row row, int from_ms, int count) {
    for (int i = 0; i < count; ++i) {
        row.timeMs = from_ms + 100 * i;
        rows.push_back(row);
    }
}

inline std::vector<Row> Held(const Row& row, int count) {
    std::vector<Row> rows;
    Hold(rows, row, 0, count);
    return rows;
}

// A row at the fixture's point with the controller reading `lambda`.
inline Row Wideband(double lambda) {
    Row r;
    r.lambdaWb = lambda;
    return r;
}

// The same target in every cell of every map.
inline TargetSet Flat(int milli) {
    TargetSet targets;
    for (TargetTable& t : targets.tables) t.milli.fill(static_cast<std::uint16_t>(milli));
    return targets;
}

// The default limits without the transport delay: every row reads its own lambda.
inline TargetAnalysisLimits NoDelay(TargetAnalysisLimits limits = {}) {
    limits.delayMsRpm = 0;
    limits.delayConstantMs = 0;
    return limits;
}

}  // namespace fenrola::target_fixture
