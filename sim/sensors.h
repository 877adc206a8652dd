#pragma once
// The simulated unit's sensors: engineering units turned into the converter counts and codes of the
// monitor frame, shared by the hand-set live values and the engine model.

#include <cstdint>

namespace fenrola::sim {

// Converter counts of a reading: the smallest count that the tool shows as at least mv
// (it shows count × 5000 / 4092, truncated).
std::uint16_t MillivoltsToAdc(int mv);

std::uint8_t ClampByte(int v);

// Throttle sensor from 0.5 V closed to 4.5 V open.
std::uint16_t ThrottleAdc(int percent);
// Intake pressure sensor, inside its valid range (counts 421..4024) over the whole scale.
std::uint16_t IapAdc(int percent);
// Ambient pressure sensor: 0.5 V plus 35 mV per kPa (about 4 V at sea level).
std::uint16_t AmbientPressureAdc(int tenthsKpa);

// Temperature as the frame's code (degrees + 100; -100 degrees gives 0, the failed-sensor code).
std::uint8_t TemperatureCode(int celsius);
// Thermistor divider: the voltage falls as the temperature rises.
std::uint16_t TemperatureAdc(int celsius);

// The battery through the unit's 11:1 divider: the count whose reading (× 11) comes nearest.
std::uint16_t BatteryAdc(int mv);

}  // namespace fenrola::sim
