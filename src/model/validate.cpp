#include "model/validate.h"

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

void Raise(std::uint8_t& byte, int low) {
    if (byte < low) byte = static_cast<std::uint8_t>(low);
}

void Lower(std::uint8_t& byte, int high) {
    if (byte > high) byte = static_cast<std::uint8_t>(high);
}

void Hold(std::uint8_t& byte, int low, int high) {
    Raise(byte, low);
    Lower(byte, high);
}

// Element i of a speed axis lies within i + 3 .. i + 191 (300 rpm up, 100 rpm per point).
void HoldSpeedAxis(ParameterImage& image, int axis) {
    for (int i = 0; i < kAxisLength; ++i) Hold(image[axis + i], i + 3, i + 191);
}

// Each element is moved above its predecessor. The bounds above leave room for this: every
// upper bound is one more than the one before.
void MakeAscending(ParameterImage& image, int first, int count) {
    for (int i = 1; i < count; ++i) {
        const std::uint8_t previous = image[first + i - 1];
        if (image[first + i] <= previous)
            image[first + i] = static_cast<std::uint8_t>(previous + 1);
    }
}

void LowerMap(ParameterImage& image, int map) {
    for (int cell = 0; cell < kMapSize; ++cell) Lower(image[map + cell], kCellMax);
}

}  // namespace

void ValidateImage(ParameterImage& image) {
    // The advance is cut to the reference angle as it stands, before that angle is clamped.
    HoldSpeedAxis(image, kRpmAdv);
    for (int i = 0; i < kAxisLength; ++i) Lower(image[kAdvance + i], image[kReferenceAngle]);
    MakeAscending(image, kRpmAdv, kAxisLength);

    Hold(image[kReferenceAngle], 10, 125);

    Hold(image[kLimiter1], 10, 250);
    Hold(image[kLimiter2], 10, 250);
    Raise(image[kLimiter2], image[kLimiter1]);

    Lower(image[kClutch], 100);
    Hold(image[kPilotLight], 10, 250);

    Lower(image[kGas1], 100);
    Lower(image[kGas2], 100);
    Lower(image[kGas1], image[kGas2]);
    Raise(image[kGasBuildUp], 1);
    Lower(image[kGasDelay], 200);
    Lower(image[kGasBuildUp], 200);

    Lower(image[kRetard1], 25);
    Lower(image[kRetard2], 25);
    Lower(image[kRetard1], image[kRetard2]);
    Lower(image[kRetardDelay], 200);
    Hold(image[kRetardBuildUp], 1, 200);

    // The maps and their axes share no byte with each other or with the rules around them.
    for (const FuelMapDef& map : kFuelMapDefs) {
        HoldSpeedAxis(image, map.speed_axis);
        MakeAscending(image, map.speed_axis, kAxisLength);
        LowerMap(image, map.first_cell);
    }

    Lower(image[kTps0], 250);
    Lower(image[kTps100], 250);
    Lower(image[kStartJet], 50);

    HoldSpeedAxis(image, kRpmPriv);
    MakeAscending(image, kRpmPriv, kAxisLength);

    for (int i = 0; i < kChokeLength; ++i) {
        Hold(image[kChokeTime + i], i, i + 247);
        Lower(image[kChokeCorrection + i], 250);
    }
    MakeAscending(image, kChokeTime, kChokeLength);
}

void ValidateImage(ParameterImage& image, std::uint8_t& language, std::uint8_t& com_port) {
    ValidateImage(image);
    if (language > 2) language = 1;
    if (com_port > 10) com_port = 1;
}

}  // namespace fenrola
