// The history's server named by the window's setting [HISTORY] Database: kept in the settings file
// as typed, chosen after FENROLA04_DATABASE and before the local file, changed from the Device
// menu's dialog (a bad address refused there, an empty one the local file), applied at once while
// nothing runs, and the dialog's connection test answering on its own thread.
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <filesystem>

#include "app/history_list_model.h"
#include "app/history_place_dialog.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
#include "form_fixture.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "lang/messages.h"
#include "model/settings_file.h"
#include "pg_server.h"
#include "secret_addresses.h"

namespace fenrola {
namespace {

std::string S(const QString& text) {
    return text.toStdString();
}

// Waits, by handling events, for the dialog's test to answer; a generous bound, never a pass
// condition of its own.
bool WaitForTest(const HistoryPlaceDialog& dialog) {
    QElapsedTimer waited;
    waited.start();
    while (dialog.Testing() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return !dialog.Testing();
}

// Written as the window writes it, read as the window and the command line read it.
TEST(HistorySettingFile, address_roundTripsAsTypedBesideTheRestorePoint) {
    const char* const addresses[] = {
        "",
        "postgresql://bench@db.workshop.example:5433/history",
        "postgresql://bench@%2Fvar%2Frun%2Fpostgresql/workshop",
        "postgresql://dílna@[fe80::1]/historie_sad_ř",
        "postgres://server-only/x",
    };
    for (const char* text : addresses) {
        SCOPED_TRACE(text);
        QTemporaryDir dir;
        const std::filesystem::path path = dir.path().toStdString();
        const QString address = QString::fromUtf8(text);
        const SettingsSection more[] = {HistorySettings(false, address)};
        ASSERT_TRUE(WriteSettings(path, Settings{}, more));
        EXPECT_EQ(S(HistoryAddressSetting(dir.path())), text);
        // The window's own keys and the restore point stay as they were.
        const SettingsSection read = ReadSettingsSection(path, HistorySettings(true, "other"));
        EXPECT_EQ(read.values[0].second, 0);
        EXPECT_EQ(ReadSettings(path, Settings{}), Settings{});
        // Written again over itself: one key, the same text.
        ASSERT_TRUE(WriteSettings(path, Settings{}, more));
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Fenrola04.ini")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString whole = QString::fromUtf8(file.readAll());
        EXPECT_EQ(whole.count(QStringLiteral("Database=")), 1) << S(whole);
        EXPECT_TRUE(whole.contains(QStringLiteral("[HISTORY]\nRestorePoint=0\nDatabase=") +
                                   address + QLatin1Char('\n')))
            << S(whole);
    }
}

TEST(HistorySettingFile, missingFileOrKey_readsAsNoAddress) {
    QTemporaryDir dir;
    EXPECT_EQ(HistoryAddressSetting(dir.path()), QString());
    const SettingsSection only_restore_point{"HISTORY", {{"RestorePoint", 1}}};
    const SettingsSection more[] = {only_restore_point};
    ASSERT_TRUE(WriteSettings(dir.path().toStdString(), Settings{}, more));
    EXPECT_EQ(HistoryAddressSetting(dir.path()), QString());
}

class HistorySettingWindow : public testing::FormFixture {
  protected:
    QString HistoryDir() { return config.filePath(QStringLiteral("history")); }
    QString LocalFile() {
        return QDir::toNativeSeparators(
            QDir(HistoryDir()).filePath(QString::fromLatin1(HistoryStore::kFileName)));
    }
    QString StatusBar() { return form->statusBar()->currentMessage(); }
    // The setting as a window before this one left it.
    void KeepSetting(const QString& address) {
        const SettingsSection more[] = {HistorySettings(true, address)};
        ASSERT_TRUE(WriteSettings(config.path().toStdString(), Settings{}, more));
    }
    void Start() {
        Create({"ENGLISH"});
        form->History().Writer().Flush();
        Tick();
    }
    // The window's own dialogs, answered by whatever the test puts here when they open.
    HistorySettingWindow() {
        dialog_open = [this](QDialog& dialog) {
            if (dialog_answer_) dialog_answer_(dialog);
        };
    }
    std::function<void(QDialog&)> dialog_answer_;
};

// Which place the window starts on: the variable over the setting over the local file; an empty
// variable counts as unset, a setting that names no server keeps the local file and says why.
TEST_F(HistorySettingWindow, precedence_variableOverSettingOverLocalFile) {
    struct Case {
        const char* name;
        const char* variable;  // null: not set
        const char* setting;
        const char* expected;  // null: the local file
    };
    const Case cases[] = {
        {"nothing set", nullptr, "", nullptr},
        {"the setting alone", nullptr, "postgresql://bench@setting.example/a",
         "postgresql://bench@setting.example:5432/a"},
        {"the variable alone", "postgresql://bench@variable.example/b", "",
         "postgresql://bench@variable.example:5432/b"},
        {"the variable wins", "postgresql://bench@variable.example/b",
         "postgresql://bench@setting.example/a", "postgresql://bench@variable.example:5432/b"},
        {"an empty variable is unset", "", "postgresql://bench@setting.example/a",
         "postgresql://bench@setting.example:5432/a"},
        {"a bad setting", nullptr, "mysql://bench@setting.example/a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history_address = c.variable ? QByteArray(c.variable) : QByteArray();
        KeepSetting(QString::fromUtf8(c.setting));
        // Never reached: none of these hosts is asked before the test ends.
        Create({"ENGLISH"});
        const HistoryPlace& place = form->History().Place();
        EXPECT_EQ(place.OnServer(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(S(place.Display()), c.expected);
        }
        EXPECT_EQ(S(form->History().Setting()), c.setting);
        EXPECT_EQ(S(form->History().Variable()), c.variable ? c.variable : "");
        if (std::string(c.name) == "a bad setting") {
            EXPECT_TRUE(place.error.startsWith(QStringLiteral("[HISTORY] Database: ")))
                << S(place.error);
            EXPECT_EQ(place.Display(), LocalFile());
        }
        form.reset();
    }
}

// The dialog refuses an address that names no server (staying open, saying why, never the
// password) and changes nothing; an empty address is the local file; a good one is kept in the
// settings file at once.
TEST_F(HistorySettingWindow, dialog_refusesABadAddressAndAcceptsAnEmptyOne) {
    KeepSetting(QStringLiteral("postgresql://bench@setting.example/a"));
    Create({"ENGLISH"});
    struct Case {
        const char* name;
        const char* typed;
        bool closes;
        const char* error_begins;
        const char* kept;
    };
    const Case cases[] = {
        {"not postgresql", "http://db.example/a", false,
         "The address of the history server is not a postgresql://",
         "postgresql://bench@setting.example/a"},
        {"a password", "postgresql://bench:hunter2@db.example/a", false,
         "The address of the history server holds a password",
         "postgresql://bench@setting.example/a"},
        {"no such port", "postgresql://bench@db.example:70000/a", false,
         "The address of the history server names the port 70000, which is not one",
         "postgresql://bench@setting.example/a"},
        {"another server", "  postgresql://bench@other.example/b ", true, nullptr,
         "postgresql://bench@other.example/b"},
        {"empty", "", true, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        QString error;
        form->History().Busy = [] { return false; };
        // The window's dialogs are answered through the options it was made with.
        dialog_answer_ = [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("EditHistoryAddress"))
                ->setText(QString::fromUtf8(c.typed));
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryOk"))->click();
            closed = !dialog.isVisible();
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelHistoryError"));
            if (!label->isHidden()) error = label->text();
        };
        Control<QAction>("MenuHistoryDatabase")->trigger();
        EXPECT_EQ(closed, c.closes);
        if (c.error_begins) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error_begins))) << S(error);
        } else {
            EXPECT_EQ(error, QString());
        }
        EXPECT_FALSE(error.contains(QStringLiteral("hunter2")));
        EXPECT_EQ(S(form->History().Setting()), c.kept);
        EXPECT_EQ(S(HistoryAddressSetting(config.path())), c.kept);
        EXPECT_EQ(form->History().Place().OnServer(), std::string(c.kept) != "");
    }
}

// A password in the variable or typed into the dialog, in any of its forms, shows nowhere in
// the window: not in the status bar, the message list, the dialog's line about the variable, its
// error or its test.
TEST_F(HistorySettingWindow, passwordOfAnyAddressForm_showsNowhereInTheWindow) {
    for (const auto& c : test_support::kSecretAddresses) {
        SCOPED_TRACE(c.form);
        history_address = QByteArray(c.address);
        KeepSetting({});
        Start();
        QString shown = StatusBar();
        for (const MessageList::Entry& entry : form->Messages().Entries())
            shown += QLatin1Char('\n') + entry.text;
        EXPECT_TRUE(shown.contains(QStringLiteral("FENROLA04_DATABASE: "))) << S(shown);
        form->History().Busy = [] { return false; };
        dialog_answer_ = [&](QDialog& dialog) {
            const auto text = [&dialog](const char* name) {
                return QLatin1Char('\n') + dialog.findChild<QLabel*>(QLatin1String(name))->text();
            };
            shown += text("LabelHistoryVariable");
            dialog.findChild<QLineEdit*>(QStringLiteral("EditHistoryAddress"))
                ->setText(QString::fromUtf8(c.address));
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryTest"))->click();
            shown += text("LabelHistoryTest");
            dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryOk"))->click();
            shown += text("LabelHistoryError");
        };
        Control<QAction>("MenuHistoryDatabase")->trigger();
        EXPECT_EQ(test_support::SecretIn(S(shown)), "") << S(shown);
        form.reset();
    }
}

// A change made while a transfer runs is refused, as the History window's commands are: the
// dialog does not open and the place stays.
TEST_F(HistorySettingWindow, whileATransferRuns_theChangeIsRefused) {
    Create({"ENGLISH"});
    bool opened = false;
    dialog_answer_ = [&](QDialog&) { opened = true; };
    Control<QAction>("MenuRead")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    Control<QAction>("MenuHistoryDatabase")->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(StatusBar(),
              "The history's database cannot be changed while a transfer or the tuning runs.");
    QString why;
    EXPECT_FALSE(form->History().ApplySetting(QStringLiteral("postgresql://b@h/d"), why));
    EXPECT_EQ(S(why),
              "The history's database cannot be changed while a transfer or the tuning runs.");
    EXPECT_FALSE(form->History().Place().OnServer());
    EXPECT_EQ(form->History().Setting(), QString());
}

// With the variable set the dialog says it wins; the setting is kept for later and the history
// stays where the variable says.
TEST_F(HistorySettingWindow, variableSet_theDialogSaysItWinsAndThePlaceStays) {
    history_address = "postgresql://bench@variable.example/b";
    Create({"ENGLISH"});
    QString said;
    dialog_answer_ = [&](QDialog& dialog) {
        auto* line = dialog.findChild<QLabel*>(QStringLiteral("LabelHistoryVariable"));
        if (!line->isHidden()) said = line->text();
        dialog.findChild<QLineEdit*>(QStringLiteral("EditHistoryAddress"))
            ->setText(QStringLiteral("postgresql://bench@setting.example/a"));
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryOk"))->click();
    };
    QSignalSpy changed(&form->History(), &WorkshopHistory::PlaceChanged);
    Control<QAction>("MenuHistoryDatabase")->trigger();
    EXPECT_EQ(S(said),
              "The variable FENROLA04_DATABASE is set (postgresql://bench@variable.example:5432/b) "
              "and wins over this setting until it is unset.");
    EXPECT_EQ(S(form->History().Setting()), "postgresql://bench@setting.example/a");
    EXPECT_EQ(S(form->History().Place().Display()), "postgresql://bench@variable.example:5432/b");
    EXPECT_EQ(changed.count(), 0);
}

// Changed while the window runs: a read before the change stays in the local file, one after it
// lands on the server, which the status bar names; PlaceChanged tells the window's readers. Back
// to the local file, the next read is there again.
TEST_F(HistorySettingWindow, changedAtRuntime_theNextEventLandsOnTheNewPlace) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    Start();
    ReadAndKeep();
    HistoryStore local(HistoryDir());
    ASSERT_EQ(local.CountRows(QStringLiteral("events")), 1);
    // The History window, open meanwhile, follows the history to its new place.
    Control<QAction>("MenuHistory")->trigger();
    SettleHistory();
    const auto listed = [this] {
        SettleHistory();
        return form->HistoryView().List()->rowCount();
    };
    EXPECT_EQ(listed(), 1);

    QSignalSpy changed(&form->History(), &WorkshopHistory::PlaceChanged);
    QString typed = address.Display();
    dialog_answer_ = [&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("EditHistoryAddress"))->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryOk"))->click();
    };
    Control<QAction>("MenuHistoryDatabase")->trigger();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(form->History().Place().OnServer());
    form->History().Writer().Flush();
    Tick();
    EXPECT_EQ(StatusBar(), "History on " + address.Display());
    ReadAndKeep();
    HistoryStore on_server(address);
    ASSERT_TRUE(on_server.Available()) << S(on_server.Reason());
    const std::vector<HistoryEvent> there = on_server.Query({});
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0].action, HistoryAction::Read);
    EXPECT_EQ(local.CountRows(QStringLiteral("events")), 1);
    EXPECT_EQ(HistoryAddressSetting(config.path()), address.Display());
    form->HistoryView().Refresh();
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(form->HistoryView().List()->Event(0).id, there[0].id);

    typed.clear();
    Control<QAction>("MenuHistoryDatabase")->trigger();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(form->History().Place().OnServer());
    form->History().Writer().Flush();
    Tick();
    EXPECT_EQ(StatusBar(), "History on " + LocalFile());
    ReadAndKeep();
    EXPECT_EQ(local.CountRows(QStringLiteral("events")), 2);
    EXPECT_EQ(on_server.CountRows(QStringLiteral("events")), 1);
    form->HistoryView().Refresh();
    EXPECT_EQ(listed(), 2);
}

// The Test button asks the server on a thread of its own and says what it found, naming the
// server: a new database that the writer will make, one already made, a stopped server. An empty
// address and a bad one are said at once.
TEST_F(HistorySettingWindow, testButton_answersForARunningAndAStoppedServer) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer fresh = server->NewDatabase();
    const HistoryServer made = server->NewDatabase();
    {
        HistoryStore writer(made);  // a writer makes the schema
        ASSERT_TRUE(writer.Available()) << S(writer.Reason());
    }
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QString typed;
        bool stop_first;
        QString begins;
    };
    const Case cases[] = {
        {"a new database", fresh.Display(), false,
         fresh.Display() + " answers; the history is made or brought up to date there"},
        {"a made one", made.Display(), false,
         made.Display() + " answers: the history's schema version " +
             QString::number(kHistorySchemaVersion) + " is ok."},
        {"the local file", QString(), false, "Without an address the history is the local file "},
        {"a bad address", QStringLiteral("postgresql://a:b@c/d"), false,
         "The connection failed: The address of the history server holds a password"},
        {"a stopped server", made.Display(), true,
         "The connection failed: The history server " + made.Display() + " cannot be used: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stop_first) {
            ASSERT_TRUE(server->Stop()) << S(server->LastError());
        }
        HistoryPlaceDialog dialog(kEnglish, c.typed, {}, folder.path());
        QSignalSpy tested(&dialog, &HistoryPlaceDialog::Tested);
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonHistoryTest"))->click();
        ASSERT_TRUE(WaitForTest(dialog));
        EXPECT_EQ(tested.count(), 1);
        const QString said = dialog.findChild<QLabel*>(QStringLiteral("LabelHistoryTest"))->text();
        EXPECT_TRUE(said.startsWith(c.begins)) << S(said);
        EXPECT_FALSE(said.contains(QLatin1String(test::PgServer::kPassword)));
        if (c.stop_first) {
            ASSERT_TRUE(server->Start()) << S(server->LastError());
        }
    }
    // A test changes nothing on the server: the new database is still empty.
    HistoryStore reader(fresh, HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    EXPECT_EQ(reader.SchemaVersion(), 0);
}

// The dialog fits the smallest screen the window is made for, in each language, with every line
// it may show.
TEST(HistoryPlaceDialogFit, eachLanguage_fitsTheSmallestScreen) {
    for (int language : {kCzech, kEnglish, kGerman}) {
        SCOPED_TRACE(language);
        HistoryPlaceDialog dialog(
            language, QStringLiteral("postgresql://bench@%2Fvar%2Frun%2Fpostgresql/workshop"),
            QStringLiteral("postgresql://workshop-it@history.workshop.example:5432/benches"),
            QStringLiteral("/home/technician/.local/share/fenrola04"));
        auto* result = dialog.findChild<QLabel*>(QStringLiteral("LabelHistoryTest"));
        result->setText(HistoryPlaceDialog::TestText(
            language, QStringLiteral("postgresql://a:b@history.workshop.example/benches"), {}));
        dialog.adjustSize();
        const QSize size = dialog.size().expandedTo(dialog.minimumSizeHint());
        // Room for the window manager's frame.
        EXPECT_LE(size.width(), 1024 - 16) << size.width();
        EXPECT_LE(size.height(), 552 - 48) << size.height();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().isEmpty() && label->isVisibleTo(&dialog) &&
                         label != dialog.findChild<QLabel*>(QStringLiteral("LabelHistoryError")))
                << S(label->objectName());
    }
}

}  // namespace
}  // namespace fenrola
