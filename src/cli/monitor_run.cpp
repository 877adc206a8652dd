#include "cli/monitor_run.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "cli/transfer_run.h"
#include "cli/visible_text.h"
#include "link/qt_serial_port.h"
#include "link/qt_text.h"
#include "session/ride_log.h"
#include "session/tick.h"

namespace fenrola::cli {

namespace {

// A signal handler may only write to a descriptor: the loop reads the other end and stops.
int g_signal_write_fd = -1;

void OnStopSignal(int) {
    const char byte = 1;
    // Nothing can be done in a handler when the pipe is full; one byte is enough anyway.
    [[maybe_unused]] const ssize_t written = write(g_signal_write_fd, &byte, 1);
}

// SIGINT and SIGTERM while it lives, the previous handlers restored afterwards.
class StopSignals {
  public:
    StopSignals() {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
        g_signal_write_fd = fds_[1];
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
        installed_ = true;
    }
    ~StopSignals() {
        if (!installed_) return;
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
        g_signal_write_fd = -1;
        close(fds_[0]);
        close(fds_[1]);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int ReadFd() const { return installed_ ? fds_[0] : -1; }

  private:
    std::array<int, 2> fds_{-1, -1};
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
    bool installed_ = false;
};

}  // namespace

MonitorTicks::MonitorTicks(PortOpener& opener, const std::string& device, ParameterImage& image,
                           CliIo& io, MonitorClock clock, MonitorOptions options)
    : device_(device),
      image_(image),
      session_(image),
      link_(opener, ports_),
      io_(io),
      clock_(std::move(clock)),
      options_(std::move(options)) {
    // The device is given directly: the environment's COM settings must not replace it.
    ports_.SetEnvironment([](const char*) -> const char* { return nullptr; });
    ports_.Load("COM1=" + device);
}

std::optional<std::string> MonitorTicks::Start() {
    if (!link_.Open(1))
        return Visible(device_) + " " + OpenFailure(link_.LastOpenError().value_or(OpenError{}));
    io_.out << RideLogHeader() << std::flush;
    if (!options_.wideband.device.empty()) {
        PortOpener* opener = options_.wideband_opener;
        if (!opener) {
            wideband_own_opener_ =
                std::make_unique<QtSerialPortOpener>(DefaultLockFolders(), options_.wideband.baud);
            opener = wideband_own_opener_.get();
        }
        wideband_ = std::make_unique<WidebandInput>(*opener);
        // A controller not there yet is awaited as the unit's device is; its rows stay empty.
        if (!wideband_->Open(options_.wideband.device, MakeWidebandDecoder(options_.wideband),
                             clock_.elapsed_ms())) {
            io_.err << "fenrola04-cli: wideband controller " << Visible(options_.wideband.device)
                    << " " << OpenFailure(wideband_->LastOpenError().value_or(OpenError{}))
                    << "; tried again every second\n";
        }
    }
    if (options_.read_unit_set) StartUnitRead();
    return std::nullopt;
}

// Into a buffer of its own: a read that fails half way must not leave the map axes mixed.
void MonitorTicks::StartUnitRead() {
    read_due_ = false;
    read_wanted_ = false;
    reading_ = true;
    const SessionEffects fx = session_.StartReadInto(unit_buffer_);
    if (fx.send) link_.Send(*fx.send);
}

void MonitorTicks::UnitReadEnded() {
    reading_ = false;
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    if (outcome == Msg::VerifyOk) {
        if (!options_.keep_image) image_ = unit_buffer_;
        return;
    }
    io_.err << "fenrola04-cli: " << Visible(device_) << ": the unit's set could not be read ("
            << (outcome ? MessageText(*outcome).en : std::string_view("ended"))
            << "); advance_deg stays empty\n"
            << std::flush;
}

// The device's going and coming back are said in the window's words, in English.
void MonitorTicks::DeviceGone() {
    MarkPause();
    io_.err << "fenrola04-cli: "
            << FilledMessage(kEnglish, Msg::PortLost, Q(Visible(device_))).toStdString() << "\n"
            << std::flush;
}

void MonitorTicks::DeviceBack() {
    io_.err << "fenrola04-cli: "
            << FilledMessage(kEnglish, Msg::PortBack, Q(Visible(device_))).toStdString() << "\n"
            << std::flush;
    // Another unit may have been plugged in meanwhile: its set is read again, at once when the
    // connection watch has not missed the old one.
    session_.ForgetUnitSet();
    if (options_.read_unit_set && !reading_) {
        read_wanted_ = true;
        if (connected_) read_due_ = true;
    }
}

// The rows go on when the unit answers again; the pause is a row of its own between.
void MonitorTicks::MarkPause() {
    if (!row_since_pause_) return;
    io_.out << RideLogGapRow(clock_.elapsed_ms(), clock_.wall()) << std::flush;
    row_since_pause_ = false;
}

void MonitorTicks::Tick() {
    if (read_due_ && !session_.Transfer().Running()) StartUnitRead();
    const bool was_running = session_.Transfer().Running();
    link_.AdvanceTick();
    // A device that went away is tried again about once a second, as the window does, once a
    // read it broke has failed.
    if (!was_running && link_.Reopen()) DeviceBack();
    const std::optional<Frame> frame = link_.Poll();
    if (link_.LostOnLastPoll()) DeviceGone();
    const ReceiveEffects received = session_.Receive(frame);
    if (wideband_) wideband_->Tick(clock_.elapsed_ms());
    if (received.monitor && received.monitor->accepted && received.monitor->reading && frame) {
        const RideLogSample sample{
            .timeMs = clock_.elapsed_ms(),
            .wallTime = clock_.wall(),
            .reading = *received.monitor->reading,
            .cell = ActiveMapCell(received.monitor->live, image_, std::nullopt),
            .tuning = false,
            .frameHex = FrameHex(*frame),
            .wideband = {
                wideband_ ? wideband_->Reading(clock_.elapsed_ms()).Lambda() : std::nullopt,
                options_.wideband.Stoich()}};
        // Flushed per row: a reader on a pipe sees each row as it comes.
        io_.out << RideLogRow(sample) << std::flush;
        row_since_pause_ = true;
    }
    if (received.transfer.send) link_.Send(*received.transfer.send);
    const StepEffects step = session_.Step(TickInputs{});
    if (step.step.send) link_.Send(*step.step.send);
    if (reading_ && !session_.Transfer().Running()) UnitReadEnded();
    if (step.connected != connected_) {
        connected_ = step.connected;
        if (!connected_) MarkPause();
        io_.err << "fenrola04-cli: " << Visible(device_) << ": "
                << (connected_ ? "connection back" : "no connection") << "\n"
                << std::flush;
        // The session forgets the set with the connection: whatever answers next may be another
        // unit. A read that itself went unanswered that long is not tried again until the next
        // loss. The read waits a tick for the monitor answer this tick may have asked for.
        if (!connected_ && !reading_ && options_.read_unit_set) read_wanted_ = true;
        if (connected_ && read_wanted_ && !session_.UnitSet()) read_due_ = true;
    }
}

void MonitorTicks::Finish() {
    link_.Close();
    io_.out << std::flush;
}

int RunMonitorLoop(const std::string& device, std::optional<int> seconds, ParameterImage& image,
                   bool ext_monitor, MonitorOptions options, CliIo& io) {
    QElapsedTimer started;
    started.start();
    QtSerialPortOpener opener;
    MonitorTicks ticks(opener, device, image, io,
                       {[&started] { return static_cast<std::int64_t>(started.elapsed()); },
                        [] { return QDateTime::currentDateTimeUtc(); }},
                       std::move(options));
    ticks.SetExtMonitor(ext_monitor);
    if (auto failed = ticks.Start()) {
        io.err << "fenrola04-cli: " << *failed << "\n";
        return kExitFailed;
    }
    StopSignals stop_signals;
    QEventLoop loop;
    std::optional<QSocketNotifier> stop;
    if (stop_signals.ReadFd() >= 0) {
        stop.emplace(stop_signals.ReadFd(), QSocketNotifier::Read);
        QObject::connect(&*stop, &QSocketNotifier::activated, &loop, [&loop] { loop.quit(); });
    }
    QTimer timer;
    // The coarse timer runs about 5 % fast; the unit is paced by these ticks.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTickMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        ticks.Tick();
        if (seconds && started.elapsed() >= qint64{*seconds} * 1000) loop.quit();
    });
    timer.start();
    loop.exec();
    ticks.Finish();
    return kExitOk;
}

}  // namespace fenrola::cli
