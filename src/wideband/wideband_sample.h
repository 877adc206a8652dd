#pragma once
// One reading of a wideband lambda controller, and the range the tool takes from its sensor.

#include <cstdint>

namespace fenrola {

// What a reading says: a lambda, or why the controller gives none.
enum class WidebandStatus : std::uint8_t {
    kLambda,                    // a lambda within the sensor's range
    kOutOfRange,                // a number outside the sensor's range: refused
    kOxygenLevel,               // the controller measures free-air oxygen, not lambda
    kFreeAirCalibrating,        // lambda not valid meanwhile
    kFreeAirCalibrationNeeded,  // lambda not valid until done
    kWarmingUp,                 // the sensor's heater is not at its working temperature yet
    kHeaterCalibrating,
    kSensorError,
    kReserved,  // a state the protocol keeps for later
};

struct WidebandSample {
    WidebandStatus status = WidebandStatus::kLambda;
    double lambda = 0.0;  // with kLambda, and the refused value with kOutOfRange
    // The controller's number with the other statuses: the oxygen level and the warm-up in
    // tenths of a percent, the calibration's countdown, the error code.
    int detail = 0;

    bool operator==(const WidebandSample&) const = default;
};

// The sensor's range: a reading outside it is a fault or a cut number, never a mixture to tune on.
inline constexpr double kLambdaLowest = 0.5;
inline constexpr double kLambdaHighest = 1.6;

inline bool LambdaInRange(double lambda) {
    return lambda >= kLambdaLowest && lambda <= kLambdaHighest;
}

// A lambda as a sample: refused when outside the range.
inline WidebandSample LambdaSample(double lambda) {
    return {LambdaInRange(lambda) ? WidebandStatus::kLambda : WidebandStatus::kOutOfRange, lambda,
            0};
}

}  // namespace fenrola
