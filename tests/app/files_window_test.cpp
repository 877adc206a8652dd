// The window's files: a first run without files, the settings and the image surviving a restart,
// a settings file with an out-of-range port, the test file, and the Save and Open commands with
// their messages for a missing file, a folder or unreadable file, a file of another version and a
// place that cannot be written; a failed save leaves the set and the editor as they were.
#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <unistd.h>

#include "editor/editor.h"
#include "editor/target_window.h"
#include "form_fixture.h"
#include "graphs/target_graph.h"
#include "history/history_store.h"
#include "lang/messages.h"
#include "lang/texts.h"
#include "model/image_layout.h"
#include "model/target_file.h"

namespace fenrola {
namespace {

class FilesWindow : public testing::FormFixture {
  protected:
    QString ConfigFile(const char* name) { return config.filePath(QLatin1String(name)); }
    void WriteConfigFile(const char* name, const QByteArray& text) {
        QFile f(ConfigFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void Restart(QStringList args = {}) {
        form->close();
        form.reset();
        devices.clear();
        Create(std::move(args));
    }
};

TEST_F(FilesWindow, firstRun_defaultsThenCloseWritesBothFiles) {
    Create();
    EXPECT_EQ(form->size(), QSize(976, 858));
    EXPECT_EQ(form->ComPort(), 1);
    EXPECT_EQ(form->Language(), 0);
    EXPECT_EQ(form->Image()[kBike], 12);
    EXPECT_EQ(Control<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_FALSE(Shown("LabelTest1"));
    form->close();
    QFile settings(ConfigFile("Fenrola04.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.startsWith("[FORM_HLAV]")) << text.toStdString();
    EXPECT_TRUE(text.contains("PageControl1->ActivePageIndex=0"));
    EXPECT_TRUE(QFile::exists(ConfigFile("_Fenrola04.ini")));
}

TEST_F(FilesWindow, restart_restoresSettingsAndWholeImage) {
    Create({"DEUTSCH"});
    form->resize(900, 700);
    form->move(40, 30);
    form->findChild<QAction*>("MenuCom2")->trigger();
    Control<QTabWidget>("PageControl1")->setCurrentIndex(3);
    Control<QCheckBox>("CheckBoxJetIapAll")->setChecked(true);
    Control<QCheckBox>("CheckBoxExtMonitor")->click();
    ASSERT_TRUE(form->SessionPart().ExtMonitor());
    const QString file = config.filePath("some.ign");
    dialogs.file_answer = file;
    form->findChild<QAction*>("MenuSave")->trigger();
    form->Image()[MapCell(kJetIap, 3, 3)] = 177;
    form->Image().at(0, 2) = 'Q';    // the unit's identity travels with the snapshot
    form->EditorPart().ShowImage();  // closing gathers the editor into the image
    const ParameterImage before = form->Image();
    const TargetSet targets = DefaultTargets({.highSpeedMilli = 40});
    form->Targets() = targets;  // the snapshot's set keeps its targets beside it
    Restart();
    EXPECT_EQ(form->Targets(), targets);
    EXPECT_EQ(form->size(), QSize(900, 700));
    EXPECT_EQ(form->pos(), QPoint(40, 30));
    EXPECT_EQ(form->ComPort(), 2);
    EXPECT_EQ(devices, QStringList{"/dev/ttyUSB1"});
    EXPECT_EQ(form->Language(), 2);
    EXPECT_EQ(Control<QTabWidget>("PageControl1")->currentIndex(), 3);
    EXPECT_TRUE(Control<QCheckBox>("CheckBoxJetIapAll")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("CheckBoxExtMonitor")->isChecked());
    EXPECT_TRUE(form->SessionPart().ExtMonitor());
    EXPECT_FALSE(Control<QCheckBox>("CheckBoxIgnAll")->isChecked());
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), file);
    EXPECT_EQ(form->CurrentFile(), file);
    EXPECT_EQ(form->Image(), before);
    EXPECT_EQ(Control<QLineEdit>("Edit193")->text(), "177");
    // The identity labels are built only from a unit's answer, never from the snapshot.
    EXPECT_EQ(Control<QLabel>("LabelVerze1")->text(), "");
}

TEST_F(FilesWindow, settingsWithPort15_opensPortOne) {
    WriteConfigFile("Fenrola04.ini", "[FORM_HLAV]\nComPort=15\nLanguage=7\n");
    Create();
    EXPECT_EQ(form->ComPort(), 1);
    EXPECT_EQ(form->Language(), 1);
    EXPECT_EQ(devices, QStringList{"/dev/ttyUSB0"});
}

TEST_F(FilesWindow, testFile_wordSwitchesTestLabelsOn) {
    struct Case {
        QByteArray text;
        bool on;
    };
    const Case cases[] = {{"abc LLTC_KKRSUO x", true}, {"lltc_kkrsuo", false}, {"", false}};
    for (const Case& c : cases) {
        WriteConfigFile("test_ruvado.txt", c.text);
        Create();
        EXPECT_EQ(Shown("LabelTest1"), c.on) << c.text.toStdString();
        EXPECT_EQ(Shown("LabelTest8"), c.on) << c.text.toStdString();
        form->close();
    }
}

TEST_F(FilesWindow, saveThenOpen_bringsTheSetBackAndNamesTheFile) {
    Create();
    const QString path = config.filePath("set.ign");
    Control<QLineEdit>("EditOmez1")->setText("9000");  // unconfirmed typing counts
    QFile notes(path + ".tmp");  // the technician's own file beside the target
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("my notes");
    notes.close();
    dialogs.file_answer = path;
    form->findChild<QAction*>("MenuSave")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "my notes");
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("LIMITER1     9000 "));

    form->Image()[kLimiter1] = 120;
    form->EditorPart().ShowImage();
    form->findChild<QAction*>("MenuNew")->trigger();  // the set no longer comes from the file
    ASSERT_EQ(Control<QLabel>("LabelFile2")->text(), "");
    ASSERT_EQ(form->CurrentFile(), "");
    form->Image()[kLimiter1] = 120;
    form->EditorPart().ShowImage();
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.file_presets.last(), path);  // the last file is preset
    EXPECT_EQ(form->Image()[kLimiter1], 90);
    EXPECT_EQ(Control<QLineEdit>("EditOmez1")->text(), "9\u00a0000");
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), path);
    EXPECT_FALSE(Shown("LabelHlaseni"));
}

// Tools > Target lambda edits the set's targets: the change marks the set as changed, Edit >
// Undo and Redo take it back and forth, and Save writes the targets as they stand.
TEST_F(FilesWindow, targetWindow_editsAreUndoneAndSaved) {
    Create({"ENGLISH"});
    form->findChild<QAction*>("MenuTargets")->trigger();
    auto* window = form->findChild<TargetWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(form->windowTitle().endsWith(" *"));
    window->Type(9, 0, QStringLiteral("0.800"));
    EXPECT_EQ(form->Targets().Of(FuelMap::Tp14).At(9, 0), 800);
    // The graph under the table follows: full load's line first.
    auto* graph = window->findChild<TargetGraph*>();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->Chart()->series().size(), kMapRows);
    auto* full = qobject_cast<QLineSeries*>(graph->Chart()->series().front());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->name(), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(full->at(0).y(), 0.8);
    EXPECT_DOUBLE_EQ(full->at(1).y(), 0.87);
    EXPECT_TRUE(form->windowTitle().endsWith(" *"));
    form->findChild<QAction*>("MenuUndo")->trigger();
    EXPECT_EQ(form->Targets(), DefaultTargets());
    EXPECT_EQ(window->Table()->item(9, 0)->text(), QStringLiteral("0.870"));
    form->findChild<QAction*>("MenuRedo")->trigger();
    EXPECT_EQ(form->Targets().Of(FuelMap::Tp14).At(9, 0), 800);
    const QString path = config.filePath("set.ign");
    dialogs.file_answer = path;
    form->findChild<QAction*>("MenuSave")->trigger();
    EXPECT_EQ(ReadTargetFile(TargetFilePath(path.toStdString())).targets.Of(FuelMap::Tp14).At(9, 0),
              800);
    EXPECT_FALSE(form->windowTitle().endsWith(" *"));
}

// The targets travel with the set's file: Save writes them beside it and Open reads them back; a
// file without them opens with the defaults, silently, and a damaged one opens the set with the
// defaults and says so. The Open and the Save keep the targets in the history.
TEST_F(FilesWindow, targets_savedBesideTheSetAndOpenedWithIt) {
    Create({"ENGLISH"});
    const QString path = config.filePath("set.ign");
    const std::filesystem::path beside = TargetFilePath(path.toStdString());
    const TargetSet mine = DefaultTargets({.fullLoadMilli = 820});
    form->Targets() = mine;
    dialogs.file_answer = path;
    form->findChild<QAction*>("MenuSave")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(ReadTargetFile(beside).targets, mine);

    form->Targets() = DefaultTargets();
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->Targets(), mine);

    QFile damaged(QString::fromStdString(beside.string()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[TARGETS]\nVERSION=9\n");
    damaged.close();
    form->Image()[kLimiter1] = 120;
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages,
              QStringList{"The targets file " + path +
                          ".targets cannot be read or is damaged; the set opened with the "
                          "default targets."});
    EXPECT_EQ(form->Targets(), DefaultTargets());
    EXPECT_NE(form->Image()[kLimiter1], 120);  // the set itself opened
    EXPECT_EQ(form->CurrentFile(), path);

    ASSERT_TRUE(QFile::remove(QString::fromStdString(beside.string())));
    form->Targets() = mine;
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(form->Targets(), DefaultTargets());

    form->History().Writer().Flush();
    HistoryStore store(form->History().Folder());
    const std::vector<HistoryEvent> events = store.Query({});
    ASSERT_EQ(events.size(), 4u);
    int saves_mine = 0, opens_mine = 0, opens_defaults = 0;
    for (const HistoryEvent& event : events) {
        const std::optional<TargetSet> kept = store.TargetsOf(event.id);
        ASSERT_TRUE(kept);
        const bool is_mine = *kept == mine;
        if (event.action == HistoryAction::Save) saves_mine += is_mine;
        if (event.action == HistoryAction::Open) {
            opens_mine += is_mine;
            opens_defaults += *kept == DefaultTargets();
        }
    }
    EXPECT_EQ(saves_mine, 1);
    EXPECT_EQ(opens_mine, 1);
    EXPECT_EQ(opens_defaults, 2);
}

TEST_F(FilesWindow, openOfAFileThatEndsEarlyOrLacksKeys_appliesItAndNamesTheMissingKeys) {
    Create({"ENGLISH"});
    const QString whole = config.filePath("whole.ign");
    Control<QLineEdit>("EditOmez1")->setText("7500");
    dialogs.file_answer = whole;
    form->findChild<QAction*>("MenuSave")->trigger();
    QFile saved(whole);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    const QString half = config.filePath("half.ign");
    QFile cut(half);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(text.left(text.indexOf("RPM_JET_TPi")));
    cut.close();

    form->Image()[kLimiter1] = 120;
    form->EditorPart().ShowImage();
    dialogs.file_answer = half;
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->Image()[kLimiter1], 75);  // applied as far as it goes
    const QString status = form->statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith("The file ended early; missing keys: RPM_JET_TPi, JET_TPi, "))
        << status.toStdString();
    EXPECT_TRUE(status.endsWith(", TUNING")) << status.toStdString();
    EXPECT_FALSE(status.contains("LIMITER1")) << status.toStdString();

    // A whole file that lacks a key in its middle did not end early.
    const QString lacking = config.filePath("lacking.ign");
    QFile without(lacking);
    ASSERT_TRUE(without.open(QIODevice::WriteOnly));
    without.write(text.left(text.indexOf("CLUTCH")) + text.mid(text.indexOf("PILOT_LIGHT")));
    without.close();
    form->Image()[kClutch] = 37;  // the saved file has another
    form->EditorPart().ShowImage();
    dialogs.file_answer = lacking;
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(),
              "The file lacks keys (their values were left as they were): CLUTCH");
    EXPECT_EQ(form->Image()[kClutch], 37);

    dialogs.file_answer = whole;
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(), "");
}

// A file named on the command line (as a file manager starts the tool) opens once the window
// runs, as File > Open opens it, whichever side of the language word it stands; a file that
// cannot be read is said as Open says it, in the window's language, and the window stays.
TEST_F(FilesWindow, fileOnTheCommandLine_opensAsOpenDoes) {
    Create();
    const QString path = config.filePath("set.ign");
    form->Image()[kLimiter1] = 120;
    form->EditorPart().ShowImage();
    dialogs.file_answer = path;
    form->findChild<QAction*>("MenuSave")->trigger();
    ASSERT_TRUE(QFile::exists(path));
    form->close();
    form.reset();
    const QString missing = config.filePath("missing.ign");
    struct Case {
        QStringList arguments;
        int language;
        bool opened;
    };
    const Case cases[] = {
        {{"ENGLISH", path}, kEnglish, true},
        {{path, "DEUTSCH"}, kGerman, true},
        {{path, config.filePath("other.ign")}, kCzech, true},  // the first of several
        {{"ENGLISH", missing}, kEnglish, false},
        {{missing, "CESKY"}, kCzech, false},
        {{"DEUTSCH", config.path()}, kGerman, false},  // a folder is no file to open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each run starts as a first one: no settings naming a file, no snapshot of its set.
        QFile::remove(ConfigFile("Fenrola04.ini"));
        QFile::remove(ConfigFile("_Fenrola04.ini"));
        dialogs.messages.clear();
        Create(c.arguments);
        const ParameterImage started = form->Image();
        ASSERT_NE(started[kLimiter1], 120);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->Language(), c.language);
        if (c.opened) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
            EXPECT_EQ(form->Image()[kLimiter1], 120);
            EXPECT_EQ(form->CurrentFile(), path);
            EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), path);
            EXPECT_FALSE(form->windowTitle().endsWith(" *"));
            // Undone as an Open is: back to the set the window started with.
            form->findChild<QAction*>("MenuUndo")->trigger();
            EXPECT_EQ(form->Image()[kLimiter1], started[kLimiter1]);
        } else {
            const auto text = Pick(c.language, Msg::OpenFileError);
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(dialogs.messages,
                      QStringList{QString::fromUtf8(text->data(), qsizetype(text->size()))});
            EXPECT_EQ(form->Image(), started);
            EXPECT_EQ(form->CurrentFile(), "");
        }
        form->close();
        form.reset();
    }
}

// A name typed in a terminal is taken from the folder it was typed in, and the file keeps its
// whole path as the set's name.
TEST_F(FilesWindow, relativeFileOnTheCommandLine_isTakenFromTheCurrentFolder) {
    Create();
    const QString path = config.filePath("here.ign");
    dialogs.file_answer = path;
    form->findChild<QAction*>("MenuSave")->trigger();
    form->close();
    form.reset();
    QFile::remove(ConfigFile("Fenrola04.ini"));  // no setting names the file already
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(config.path()));
    Create({"here.ign"});
    ASSERT_TRUE(QDir::setCurrent(before));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    EXPECT_EQ(form->CurrentFile(), QFileInfo(path).absoluteFilePath());
}

TEST_F(FilesWindow, openFailures_sayWhyAndChangeNothing) {
    Create({"ENGLISH"});
    const ParameterImage before = form->Image();
    dialogs.file_answer = config.filePath("missing.ign");
    form->findChild<QAction*>("MenuOpen")->trigger();
    QFile old(config.filePath("old.ign"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("KORVELAN_KEY 37\r\nLIMITER1 5000\r\n");
    old.close();
    dialogs.file_answer = old.fileName();
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Open file error!", "Unmatched version of *.ign file!"}));
    EXPECT_EQ(form->Image(), before);
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), "");
    // Cancel does nothing.
    dialogs.file_answer.clear();
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(FilesWindow, openOfAFolder_isAnOpenErrorAndChangesNothing) {
    Create({"ENGLISH"});
    const ParameterImage before = form->Image();
    ASSERT_TRUE(QDir(config.path()).mkdir("folder.ign"));
    dialogs.file_answer = config.filePath("folder.ign");
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"Open file error!"});
    EXPECT_EQ(form->Image(), before);
}

TEST_F(FilesWindow, openOfAnUnreadableFile_isAnOpenErrorAndChangesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    Create({"ENGLISH"});
    const ParameterImage before = form->Image();
    QFile file(config.filePath("locked.ign"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KORVELAN_KEY 38\r\nLIMITER1 5000\r\n");
    file.close();
    ASSERT_TRUE(file.setPermissions({}));
    dialogs.file_answer = file.fileName();
    form->findChild<QAction*>("MenuOpen")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"Open file error!"});
    EXPECT_EQ(form->Image(), before);
}

TEST_F(FilesWindow, saveIntoAMissingFolder_createsNothingAndKeepsSetAndEditor) {
    Create({"ENGLISH"});
    const ParameterImage before = form->Image();
    ASSERT_NE(before[kLimiter1], 75);
    Control<QLineEdit>("EditOmez1")->setText("7500");  // typed, not confirmed
    dialogs.file_answer = config.filePath("missing/set.ign");
    form->findChild<QAction*>("MenuSave")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"Open file error!"});
    EXPECT_FALSE(QFileInfo::exists(config.filePath("missing")));
    EXPECT_EQ(form->Image(), before);
    EXPECT_EQ(Control<QLineEdit>("EditOmez1")->text(), "7500");
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), "");
}

TEST_F(FilesWindow, saveThatCannotBeWritten_saysSoAndKeepsTheOldName) {
    Create({"ENGLISH"});
    dialogs.file_answer = config.filePath("no/such/dir/\x01/set.ign");
    QFile blocker(config.filePath("no"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where a directory would be needed
    blocker.close();
    form->findChild<QAction*>("MenuSave")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"Open file error!"});
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), "");
}

}  // namespace
}  // namespace fenrola
