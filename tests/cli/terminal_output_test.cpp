// What the command line prints from outside the tool cannot steer a terminal: each kind of control
// character (C0 with tab and line end, DEL, C1, ESC, bytes that are no UTF-8) shows as an escape
// while letters of any script stay; and so it shows in each place such text is printed: the
// history's list and an event's details (note, file, unit identity, port), file names in results
// and messages, and the words of a wrong command line.
#include "cli/visible_text.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "history/history_store.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/validate.h"

namespace fenrola::cli {
namespace {

TEST(VisibleText, eachKindOfControlCharacterShowsAsAnEscape) {
    struct Case {
        const char* kind;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "track-2 /tmp/a b.ign", "track-2 /tmp/a b.ign"},
        {"letters of other scripts", "Novák Größe ΔT 10 °C", "Novák Größe ΔT 10 °C"},
        {"backslash as it is", "C:\\sets\\x1b.ign", "C:\\sets\\x1b.ign"},
        {"ESC of a title sequence", "\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"ESC of a clear-screen sequence", "\x1b[2J", "\\x1b[2J"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"tab, line end and carriage return", "a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
        {"backspace", "ok\b\bno", "ok\\x08\\x08no"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 CSI U+009B",
         "\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"C1 first and last", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        {"no-break space after C1 stays", "\xc2\xa0", "\xc2\xa0"},
        {"a lone CSI byte",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"a cut sequence", "\xe2\x82", "\\xe2\\x82"},
        {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"four bytes", "\xf0\x9f\x94\xa7", "\xf0\x9f\x94\xa7"},
        {"right-to-left override and its end", "a\u202egpj.exe\u202c", "a\\u202egpj.exe\\u202c"},
        {"isolates first and last", "\u2066x\u2069", "\\u2066x\\u2069"},
        {"marks", "\u200e\u200f\u061c", "\\u200e\\u200f\\u061c"},
        {"line and paragraph separators", "a\u2028b\u2029", "a\\u2028b\\u2029"},
        {"joiners and spaces beside them stay", "\u200d\u2027\u2030\u2065\u206a",
         "\u200d\u2027\u2030\u2065\u206a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Visible(c.text), c.shown) << c.kind;
        EXPECT_EQ(Visible(Visible(c.text)), c.shown) << c.kind << ": shown twice";
    }
}

// Whether a terminal would take anything of the text as a control: bytes that are no UTF-8, C0
// but the tool's own tab and line end, DEL, C1.
bool SteersTerminal(const std::string& text) {
    const QString decoded = QString::fromStdString(text);
    if (decoded.toStdString() != text) return true;
    for (const QChar ch : decoded) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7f && c <= 0x9f)) return true;
    }
    return false;
}

// Hostile text as a note, a file name or a unit's identity could hold it.
constexpr char kTitle[] = "\x1b]0;owned\x07";
constexpr char kClear[] =
    "\x1b[2J\xc2\x9b"
    "1;1H\r\b\x7f";
const std::string kTitleShown = "\\x1b]0;owned\\x07";
const std::string kClearShown = "\\x1b[2J\\u009b1;1H\\x0d\\x08\\x7f";
// As a column of the history's list, where a line end or tab is a blank.
const std::string kClearInColumn = "\\x1b[2J\\u009b1;1H \\x08\\x7f";

// Each test's history and files in a folder of its own.
class TerminalOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name :
             {"FENROLA04_DATA_DIR", "FENROLA04_CONFIG_DIR", "FENROLA04_DATABASE"})
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("FENROLA04_DATA_DIR", dir_.path().toUtf8());
        qputenv("FENROLA04_CONFIG_DIR", dir_.path().toUtf8());
        qunsetenv("FENROLA04_DATABASE");
    }
    void TearDown() override {
        for (const Saved& s : saved_) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }
    std::string PathOf(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    void Keep(const HistoryEvent& event) {
        HistoryStore store(dir_.path());
        ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
    }
    static ParameterImage TypeSet() {
        ParameterImage image;
        image[kBike] = 12;
        ApplyTypeSettings(image);
        LoadDefaults(image);
        ValidateImage(image);
        return image;
    }
    void WriteSet(const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        WriteParameterFile(out, TypeSet(), false);
    }

  private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

TEST_F(TerminalOutput, storedAndOutsideTextShowsEscapedInEveryPlace) {
    HistoryEvent event = HistoryEvent::Make(HistoryAction::Program);
    event.id = QStringLiteral("ev-1");
    event.time_ms = QDateTime::fromString(QStringLiteral("2026-05-02T08:00:00"), Qt::ISODate)
                        .toMSecsSinceEpoch();
    event.TakeImage(TypeSet());
    event.TakeResult(Msg::VerifyOk, false);
    event.note =
        QString::fromUtf8(kTitle) + QStringLiteral(" new clutch ") + QString::fromUtf8(kClear);
    event.file = QStringLiteral("/tmp/") + QString::fromUtf8(kClear) + QStringLiteral(".ign");
    event.port = QString::fromUtf8(kTitle);
    event.device = QStringLiteral("/dev/ttyUSB0");
    event.unit =
        UnitIdentity{QStringLiteral("FNR"), 7, QStringLiteral(" 7. 3.2003"),
                     QStringLiteral("09:05"), QString::fromUtf8(kTitle) + QStringLiteral("unit")};
    Keep(event);
    const std::string hostile_file = PathOf(std::string("set") + kTitle + ".ign");
    WriteSet(PathOf("plain.ign"));
    // A set cut short: diff warns of it by name.
    const std::string cut_file = PathOf(std::string("cut") + kClear + ".ign");
    WriteSet(cut_file);
    std::filesystem::resize_file(cut_file, std::filesystem::file_size(cut_file) / 2);

    struct Case {
        const char* place;
        std::vector<std::string> args;
        std::vector<std::string> shown;  // each stands in standard output or error as given
    };
    const Case cases[] = {
        {"history list: unit, file and note",
         {"history"},
         {"\t" + kTitleShown + "unit\t", "\t/tmp/" + kClearInColumn + ".ign\t",
          "\t" + kTitleShown + " new clutch " + kClearInColumn + "\n"}},
        {"event details: note, file, port and unit",
         {"history", "show", "ev-1"},
         {"note: " + kTitleShown + " new clutch", "file: /tmp/" + kClearShown + ".ign\n",
          "port: " + kTitleShown + "\n", "unit: " + kTitleShown + "unit (name FNR, version 7"}},
        {"a file name in a result",
         {"history", "show", "ev-1", "-o", hostile_file},
         {Visible(hostile_file) + ": the set of event ev-1 (program)\n"}},
        {"a file name in a failure",
         {"diff", PathOf(std::string("gone") + kClear + ".ign"), PathOf("plain.ign")},
         {Visible(PathOf(std::string("gone") + kClear + ".ign")) + ": Open file error!"}},
        {"a device's name in a failure",
         {"verify", "--port", std::string("/dev/") + kClear, PathOf("plain.ign")},
         {"/dev/" + kClearShown + " cannot be opened"}},
        {"a device's name in the monitor",
         {"monitor", "--port", std::string("/dev/") + kClear, "--seconds", "1"},
         {"/dev/" + kClearShown + " cannot be opened"}},
        {"a file name in a warning",
         {"diff", PathOf("plain.ign"), cut_file},
         {"warning: " + Visible(cut_file) + ": the file ended early"}},
        {"a wrong command line",
         {std::string("verify") + kTitle},
         {"unknown command 'verify" + kTitleShown + "'"}},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        SCOPED_TRACE(std::string(c.place) + "\nout: " + r.out + "\nerr: " + r.err);
        EXPECT_FALSE(SteersTerminal(r.out));
        EXPECT_FALSE(SteersTerminal(r.err));
        for (const std::string& part : c.shown)
            EXPECT_TRUE(Contains(r.out, part) || Contains(r.err, part)) << part;
    }
}

}  // namespace
}  // namespace fenrola::cli
