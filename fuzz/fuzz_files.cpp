// Fuzz targets for the readers of the tool's own files: one target per reader, chosen at build
// time. The settings, snapshot and test files are read from a private folder, as the tool reads
// them.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "link/port_map.h"
#include "model/parameter_file.h"
#include "model/settings_file.h"
#include "model/target_file.h"
#if defined(FUZZ_RIDE_LOG)
#include "session/ride_log_reader.h"
#endif

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "fenrola-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

[[maybe_unused]] void Put(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenrola;
    const std::string text(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_PARAMETER_FILE)
    std::istringstream in(text);
    ParameterImage image;
    ReadParameterFile(in, image);
#elif defined(FUZZ_SETTINGS_FILE)
    Put(SettingsFilePath(Folder()), data, size);
    ReadSettings(Folder(), Settings{});
#elif defined(FUZZ_SNAPSHOT)
    Put(SnapshotFilePath(Folder()), data, size);
    ParameterImage image;
    ReadSnapshot(Folder(), image);
#elif defined(FUZZ_TEST_FILE)
    Put(TestFilePath(Folder()), data, size);
    TestModeFromFile(Folder());
#elif defined(FUZZ_PORTS_FILE)
    PortMap ports;
    ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
    ports.Load(text);
    for (int n = 1; n <= PortMap::kPortCount; ++n) ports.Device(n);
#elif defined(FUZZ_TARGET_FILE)
    // Whatever it takes is whole and in range, and reads back the same once written.
    const ParsedTargets parsed = ParseTargetFile(text);
    if (parsed.ok) {
        for (const TargetTable& table : parsed.targets.tables)
            for (const int milli : table.milli)
                if (milli < kTargetLambdaMin || milli > kTargetLambdaMax) std::abort();
        const ParsedTargets again = ParseTargetFile(FormatTargetFile(parsed.targets));
        if (!again.ok || !(again.targets == parsed.targets)) std::abort();
    }
#elif defined(FUZZ_RIDE_LOG)
    const RideLogTable table = ReadRideLogText(text);
    // Every number the reader keeps is finite and lies within its column's range.
    for (int c = 0; c < static_cast<int>(table.columns.size()); ++c) {
        const auto range = table.Range(c, 0, table.RowCount());
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            const double n = table.Number(r, c);
            if (std::isnan(n)) continue;
            if (!std::isfinite(n) || !range || n < range->first || n > range->second) std::abort();
        }
    }
#else
#error "choose a reader"
#endif
    return 0;
}
