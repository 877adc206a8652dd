#include "sim/engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/image_layout.h"
#include "sim/sensors.h"

namespace fenrola::sim {
namespace {

// The coolant warms to its thermostat in about a minute and cools off over several.
constexpr double kWarmingTimeConstantMs = 20000.0;
constexpr double kCoolingTimeConstantMs = 300000.0;

// Charging battery at idle, a little lower as the load rises; resting battery when standing.
constexpr int kChargingMv = 13800;
constexpr int kRpmPerMvDrop = 50;
constexpr int kRestingMv = 12600;

// A cell unit of injection at normal conditions, and the injector's voltage compensation.
constexpr int kUsPerCellUnit = 40;
constexpr int kVoltageCompensationMv = 14000;
constexpr int kMvPerCompensationUs = 10;

constexpr std::array<int, kTempCorrectionLength> kCurveCelsius = {-10, 20, 50, 80, 110};

// Piecewise-linear value of a curve stored in memory, flat beyond its ends.
template <typename Xs>
double Interpolate(const Xs& xs, const ParameterImage& memory, int firstY, double x) {
    const auto y = [&](std::size_t i) {
        return static_cast<double>(memory[firstY + static_cast<int>(i)]);
    };
    const std::size_t n = xs.size();
    if (x <= xs[0]) return y(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (x < xs[i + 1]) {
            const double dx = static_cast<double>(xs[i + 1]) - xs[i];
            return dx > 0 ? y(i) + (y(i + 1) - y(i)) * (x - xs[i]) / dx : y(i);
        }
    }
    return y(n - 1);
}

// Correction of a temperature curve (percent at -10, 20, 50, 80, 110 degrees) in tenths.
int TemperatureCorrection(const ParameterImage& memory, int firstY, double celsius) {
    return static_cast<int>(
        std::lround(10.0 * Interpolate(kCurveCelsius, memory, firstY, celsius)));
}

int NeedIndex(const FuelCell& cell) {
    return kPageSize * (static_cast<int>(cell.map) - static_cast<int>(FuelMap::kTp14)) +
           kMapColumns * cell.row + cell.column;
}

}  // namespace

int CurveAdvanceDegrees(const ParameterImage& memory, int rpm) {
    std::array<int, kAxisLength> hundreds{};
    for (int i = 0; i < kAxisLength; ++i)
        hundreds[static_cast<std::size_t>(i)] = memory[kRpmAdv + i];
    return static_cast<int>(std::lround(Interpolate(hundreds, memory, kAdvance, rpm / 100.0)));
}

// Its own noise, so that the narrowband probe's readings stay those of the seed.
EngineModel::EngineModel(std::uint32_t seed) : probe_(seed), wideband_(seed ^ 0x5eedu) {
    need_.fill(static_cast<std::uint8_t>(kDefaultNeed));
}

void EngineModel::Hold(int rpm, int tpPercent, int iapPercent) {
    SetRide(HoldRide({rpm, tpPercent, iapPercent}));
}

void EngineModel::SetRide(Ride ride) {
    ride_ = std::move(ride);
    running_ = true;
    rideStarting_ = true;
}

void EngineModel::Stop() {
    running_ = false;
    fresh_ = true;
    widebandFresh_ = true;
}

void EngineModel::SetNeed(int value) {
    need_.fill(ClampByte(value));
}

void EngineModel::SetNeedCell(const FuelCell& cell, int value) {
    need_[static_cast<std::size_t>(NeedIndex(cell))] = ClampByte(value);
}

int EngineModel::Need(const FuelCell& cell) const {
    return need_[static_cast<std::size_t>(NeedIndex(cell))];
}

void EngineModel::SetAmbientCelsius(int celsius) {
    ambientCelsius_ = celsius;
    state_.airCelsius = celsius;
}

void EngineModel::Advance(std::int64_t nowMs, const ParameterImage& memory) {
    if (!running_) return;
    if (rideStarting_) {
        rideStarting_ = false;
        rideStartMs_ = nowMs;
        lastMs_ = nowMs;
    }
    const std::int64_t elapsedMs = std::max<std::int64_t>(0, nowMs - lastMs_);
    lastMs_ = std::max(lastMs_, nowMs);
    state_.point = RideAt(ride_, nowMs - rideStartMs_);
    Update(elapsedMs, memory);
}

void EngineModel::Update(std::int64_t elapsedMs, const ParameterImage& memory) {
    EngineState& s = state_;
    const int rpm = s.point.rpm;
    const bool turning = rpm > 0;
    s.mapInactive = !turning;

    const FuelMap tpMap = probeCylinders_ == ProbeCylinders::k14 ? FuelMap::kTp14 : FuelMap::kTp23;
    s.probeCell = CellInUse(memory, iapMap_ ? FuelMap::kIap : tpMap, rpm, s.point.tpPercent,
                            s.point.iapPercent);
    s.lambdaTargetMv = turning ? LambdaTargetMv(CellValue(memory, s.probeCell), Need(s.probeCell))
                               : kLambdaStandingMv;
    if (fresh_) {
        probe_.Reset(s.lambdaTargetMv);
        fresh_ = false;
    }
    probe_.Advance(elapsedMs, s.lambdaTargetMv);
    s.lambdaMv = probe_.ReadingMv();

    wideband_.SetLagMs(probe_.LagMs());
    wideband_.SetNoise(probe_.NoiseMv() * kWidebandNoisePerMv);
    s.lambdaWidebandTarget =
        turning ? TrueLambda(CellValue(memory, s.probeCell), Need(s.probeCell)) : 1.0;
    if (!turning) {
        s.lambdaWideband.reset();
        widebandFresh_ = true;
    } else {
        if (widebandFresh_) wideband_.Reset(s.lambdaWidebandTarget, lastMs_);
        widebandFresh_ = false;
        wideband_.Advance(lastMs_, s.lambdaWidebandTarget);
        s.lambdaWideband = wideband_.Reading();
    }

    const double coolantGoal = turning ? kWarmCoolantCelsius : ambientCelsius_;
    const double tau = turning ? kWarmingTimeConstantMs : kCoolingTimeConstantMs;
    s.coolantCelsius = coolantGoal + (s.coolantCelsius - coolantGoal) *
                                         std::exp(-static_cast<double>(elapsedMs) / tau);
    s.airCelsius = ambientCelsius_;
    s.batteryMv = turning ? kChargingMv - rpm / kRpmPerMvDrop : kRestingMv;

    s.coolantCorrection = TemperatureCorrection(memory, kWaterTemp, s.coolantCelsius);
    s.airCorrection = TemperatureCorrection(memory, kAirTemp, s.airCelsius);
    s.voltageCorrectionUs = (kVoltageCompensationMv - s.batteryMv) / kMvPerCompensationUs;
    s.advanceDegrees = CurveAdvanceDegrees(memory, rpm);
    // The unit reports its advance as the offset below the reference angle.
    s.advanceOffset = std::max(0, memory[kReferenceAngle] - s.advanceDegrees);

    // Each bank injects what its own cell says; the pressure map feeds both.
    const auto injectionUs = [&](FuelMap map) {
        if (!turning) return 0;
        const int cell =
            CellValue(memory, CellInUse(memory, map, rpm, s.point.tpPercent, s.point.iapPercent));
        const double us =
            cell * kUsPerCellUnit * (s.coolantCorrection / 1000.0) * (s.airCorrection / 1000.0) +
            s.voltageCorrectionUs;
        // An injector cannot stay open longer than one four-stroke cycle.
        const double cycleUs = 120000000.0 / rpm;
        return static_cast<int>(std::clamp(us, 0.0, cycleUs));
    };
    s.injection14Us = injectionUs(iapMap_ ? FuelMap::kIap : FuelMap::kTp14);
    s.injection23Us = injectionUs(iapMap_ ? FuelMap::kIap : FuelMap::kTp23);
}

void EngineModel::WriteInto(MonitorValues& v) const {
    if (!running_) return;
    const EngineState& s = state_;
    v.rpm = static_cast<std::uint16_t>(std::clamp(s.point.rpm, 0, 65535));
    v.tpPercent = ClampByte(s.point.tpPercent);
    v.tpRaw = ThrottleAdc(s.point.tpPercent);
    v.iapPercent = ClampByte(s.point.iapPercent);
    v.iapRaw = IapAdc(s.point.iapPercent);
    v.pressureTenthsKpa = kAmbientPressureTenthsKpa;
    v.apRaw = AmbientPressureAdc(kAmbientPressureTenthsKpa);
    v.lambdaRaw = MillivoltsToAdc(s.lambdaMv);

    const int coolant = static_cast<int>(std::lround(s.coolantCelsius));
    v.coolantCode = TemperatureCode(coolant);
    v.coolantRaw = TemperatureAdc(coolant);
    v.airCode = TemperatureCode(s.airCelsius);
    v.airRaw = TemperatureAdc(s.airCelsius);
    v.voltageRaw = BatteryAdc(s.batteryMv);

    v.injection14 = static_cast<std::uint16_t>(s.injection14Us / 30);
    v.injection23 = static_cast<std::uint16_t>(s.injection23Us / 30);
    v.advanceOffset = ClampByte(s.advanceOffset);
    v.ckps = s.point.rpm > 0 ? 1 : 0;
    v.cmps = s.point.rpm > 0 ? 1 : 0;
    v.tachoMode = 1;
    v.mapInactive = s.mapInactive ? 1 : 0;
    v.tpLoad = iapMap_ ? 0 : 1;

    v.coolantCorrection = static_cast<std::uint16_t>(std::clamp(s.coolantCorrection, 0, 65535));
    v.airCorrection = static_cast<std::uint16_t>(std::clamp(s.airCorrection, 0, 65535));
    v.pressureCorrection = 1000;
    v.startCorrection = 1000;
    v.voltageCorrection = static_cast<std::uint16_t>(1000 + s.voltageCorrectionUs);
}

}  // namespace fenrola::sim
