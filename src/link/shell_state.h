#pragma once
// The main window's state variables shared by the tick, the transfers and the tuning step.

#include <cstdint>

namespace fenrola {

// The main window's state variables; all zero when the window is created.
struct ShellState {
    std::uint8_t TransferMode = 0;  // 0 none, 1 program, 2 verify, 3 read
    std::uint8_t CurrentCommand = 0;
    std::uint8_t TickCounter = 0;
    std::uint8_t RetryCounter = 0;
    std::uint8_t MessageLifetime = 0;
    std::uint8_t NoFrameTicks = 0;
    bool ProgramDoneFlag = false;
    std::uint8_t Language = 0;
    std::uint8_t ComPort = 0;
    bool TestMode = false;
    bool NewMonitorFrame = false;
    std::uint16_t TuningDwell = 0;
    bool InTuningWindow = false;
    bool TuningWritePending = false;
};

}  // namespace fenrola
