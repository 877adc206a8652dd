// The command line's history place: --database over FENROLA04_DATABASE over the window's setting
// ([HISTORY] Database in the window's settings folder) over the local file; --database checked
// as the line is read, allowed only where the command uses the history; and on a real server the
// setting and the option each take the history commands there.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <sstream>
#include <string>

#include "cli/cli_args.h"
#include "cli/cli_history.h"
#include "cli_run.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "model/settings_file.h"
#include "pg_server.h"
#include "secret_addresses.h"

namespace fenrola::cli {
namespace {

// The data folder, the settings folder and FENROLA04_DATABASE of one test, restored after it.
class CliHistorySetting : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(config_.isValid());
        for (const char* name : kNames) saved_.push_back(qgetenv(name));
        qputenv("FENROLA04_DATA_DIR", data_.path().toUtf8());
        qputenv("FENROLA04_CONFIG_DIR", config_.path().toUtf8());
        qunsetenv(HistoryPlace::kVariable);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], saved_[i]);
        }
    }
    // The setting as the window keeps it.
    void KeepSetting(const QString& address) {
        const SettingsSection more[] = {
            {"HISTORY", {{"RestorePoint", 1}}, {{"Database", address.toStdString()}}}};
        ASSERT_TRUE(WriteSettings(config_.path().toStdString(), Settings{}, more));
    }
    static void SetVariable(const char* address) {
        if (address)
            qputenv(HistoryPlace::kVariable, address);
        else
            qunsetenv(HistoryPlace::kVariable);
    }
    static HistoryEvent Event(const char* id) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
        event.id = QString::fromLatin1(id);
        event.TakeResult(Msg::VerifyOk, false);
        return event;
    }
    bool LocalFileExists() const {
        return QDir(data_.path()).exists(QString::fromLatin1(HistoryStore::kFileName));
    }

    static constexpr const char* kNames[] = {"FENROLA04_DATA_DIR", "FENROLA04_CONFIG_DIR",
                                             HistoryPlace::kVariable};
    QTemporaryDir data_, config_;
    std::vector<QByteArray> saved_;
};

TEST_F(CliHistorySetting, precedence_optionOverVariableOverSettingOverLocalFile) {
    struct Case {
        const char* name;
        const char* option;
        const char* variable;  // null: unset
        const char* setting;
        const char* expected;  // null: the local file
    };
    const Case cases[] = {
        {"nothing", "", nullptr, "", nullptr},
        {"the setting", "", nullptr, "postgresql://s@setting.example/a",
         "postgresql://s@setting.example:5432/a"},
        {"the variable over the setting", "", "postgresql://v@variable.example/b",
         "postgresql://s@setting.example/a", "postgresql://v@variable.example:5432/b"},
        {"an empty variable is unset", "", "", "postgresql://s@setting.example/a",
         "postgresql://s@setting.example:5432/a"},
        {"the option over both", "postgresql://o@option.example/c",
         "postgresql://v@variable.example/b", "postgresql://s@setting.example/a",
         "postgresql://o@option.example:5432/c"},
        {"the option alone", "postgresql://o@option.example/c", nullptr, "",
         "postgresql://o@option.example:5432/c"},
        {"a socket folder in the setting", "", nullptr,
         "postgresql://s@%2Fvar%2Frun%2Fpostgresql/dílna",
         "postgresql://s@%2Fvar%2Frun%2Fpostgresql:5432/dílna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVariable(c.variable);
        KeepSetting(QString::fromUtf8(c.setting));
        const HistoryPlace place = HistoryPlaceOf(c.option);
        EXPECT_EQ(place.error.toStdString(), "");
        EXPECT_EQ(place.OnServer(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(place.Display().toStdString(), c.expected);
        } else {
            EXPECT_EQ(place.folder, data_.path());
        }
    }
}

// A setting that names no server is said as the variable's is, naming the setting.
TEST_F(CliHistorySetting, badSetting_warnsNamingTheSettingAndKeepsTheLocalFile) {
    KeepSetting(QStringLiteral("postgresql://bench:hunter2@db.example/workshop"));
    std::ostringstream out, err;
    CliIo io{out, err, false};
    CliHistory(io).Record(Event("0d1a-read"));
    EXPECT_TRUE(err.str().starts_with("fenrola04-cli: warning: [HISTORY] Database: ")) << err.str();
    EXPECT_EQ(err.str().find("hunter2"), std::string::npos) << err.str();
    EXPECT_TRUE(LocalFileExists());
}

// --database is checked as the line is read: a wrong address is a wrong line (status 2) with its
// reason and never its password; commands that do not use the history do not take it.
TEST_F(CliHistorySetting, databaseOption_checkedAndOnlyWhereTheHistoryIsUsed) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // null: accepted
    };
    const char* good = "--database=postgresql://bench@db.example/h";
    const Case cases[] = {
        {{"history", good}, nullptr},
        {{"history", "show", "0d", good}, nullptr},
        {{"history", "note", "0d", "text", good}, nullptr},
        {{"history", "sync", good}, nullptr},
        {{"read", "--port", "/dev/x", "-o", "x.ign", good}, nullptr},
        {{"program", "--port", "/dev/x", good, "x.ign"}, nullptr},
        {{"verify", "--port", "/dev/x", "x.ign", good}, nullptr},
        {{"history", "--database", "postgresql://bench:hunter2@db.example/h"},
         "--database: The address of the history server holds a password"},
        {{"history", "--database", "db.example/h"},
         "--database: The address of the history server is not a postgresql:// address;"},
        {{"history", "--database", " "}, "--database needs a value"},
        {{"history", "--database"}, "--database needs a value"},
        {{"diff", good, "a.ign", "b.ign"}, "unknown option '--database=postgresql"},
        {{"monitor", "--port", "/dev/x", good}, "unknown option '--database=postgresql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const ParseResult parsed = ParseArgs(c.args);
        if (!c.reason) {
            ASSERT_TRUE(parsed.args.has_value()) << parsed.error;
            EXPECT_EQ(parsed.args->database, "postgresql://bench@db.example/h");
            continue;
        }
        EXPECT_FALSE(parsed.args.has_value());
        EXPECT_TRUE(parsed.error.starts_with(c.reason)) << parsed.error;
        EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos) << parsed.error;
    }
    const CliRun help = Cli({"history", "--help"});
    EXPECT_TRUE(Contains(help.out, "  --database ADDRESS  the history's server")) << help.out;
    EXPECT_TRUE(Contains(help.out, "wins over FENROLA04_DATABASE")) << help.out;
}

// --database may also stand before the command, in both its forms: it then counts as if given
// after the command's words, so the same checks hold and a later one after the command wins.
TEST_F(CliHistorySetting, databaseBeforeTheCommand_takenAsAfterIt) {
    struct Case {
        std::vector<std::string> args;
        const char* database;  // null: refused, with `reason`
        const char* reason;
        std::vector<std::string> files;
    };
    const char* address = "postgresql://bench@db.example/h";
    const Case cases[] = {
        {{"--database", address, "history"}, address, nullptr, {}},
        {{"--database=postgresql://bench@db.example/h", "history", "--limit", "5"},
         address,
         nullptr,
         {}},
        {{"--database", address, "history", "show", "0d", "-o", "x.ign"}, address, nullptr, {"0d"}},
        {{"--database", address, "history", "note", "0d", "text"},
         address,
         nullptr,
         {"0d", "text"}},
        {{"--database", address, "history", "sync"}, address, nullptr, {}},
        {{"--database", address, "read", "--port", "/dev/x", "-o", "x.ign"}, address, nullptr, {}},
        {{"--database", address, "program", "--port", "/dev/x", "x.ign"},
         address,
         nullptr,
         {"x.ign"}},
        {{"--database", "postgresql://a@first.example/h", "history", "--database", address},
         address,
         nullptr,
         {}},
        {{"--database", address, "diff", "a.ign", "b.ign"},
         nullptr,
         "unknown option '--database' for diff",
         {}},
        {{"--database", "postgresql://bench:hunter2@db.example/h", "history"},
         nullptr,
         "--database: The address of the history server holds a password",
         {}},
        {{"--database"}, nullptr, "--database needs a value", {}},
        {{"--database", address}, nullptr, "no command given after --database", {}},
        {{"--database", address, "--version"}, nullptr, "--version takes no option", {}},
        {{"--database", address, "hstory"}, nullptr, "unknown command 'hstory'", {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.args) line += word + " ";
        SCOPED_TRACE(line);
        const ParseResult parsed = ParseArgs(c.args);
        if (!c.database) {
            EXPECT_FALSE(parsed.args.has_value());
            EXPECT_TRUE(parsed.error.starts_with(c.reason)) << parsed.error;
            EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos) << parsed.error;
            continue;
        }
        ASSERT_TRUE(parsed.args.has_value()) << parsed.error;
        EXPECT_EQ(parsed.args->database, c.database);
        EXPECT_EQ(parsed.args->files, c.files);
    }
    // Before the command the option does not hide the help.
    const ParseResult help = ParseArgs(std::vector<std::string>{"--database", address, "--help"});
    ASSERT_TRUE(help.args.has_value()) << help.error;
    EXPECT_TRUE(help.args->help);
    EXPECT_TRUE(Contains(Cli({"--help"}).out, "[--database ADDRESS] COMMAND"));
}

// A password in an address, in any of its forms, shows in no message of the command line:
// given as the option, in the variable, in the window's setting, or typed where no address goes.
TEST_F(CliHistorySetting, everyMessage_showsNoPasswordOfAnyAddressForm) {
    for (const auto& c : test_support::kSecretAddresses) {
        SCOPED_TRACE(c.form);
        const std::string address = c.address;
        std::string shown;
        const auto run = [&shown](std::vector<std::string> args) {
            const CliRun r = Cli(std::move(args));
            EXPECT_NE(r.err, "");
            shown += r.out + r.err;
        };
        run({"history", "--database", address});
        run({"history", "--database=" + address});
        run({"history", "--databse=" + address});
        run({"diff", "--database=" + address, "a.ign", "b.ign"});
        run({address});
        SetVariable(c.address);
        run({"history"});
        run({"history", "sync"});
        SetVariable(nullptr);
        KeepSetting(QString::fromUtf8(c.address));
        run({"history", "sync"});
        std::ostringstream out, err;
        CliIo io{out, err, false};
        CliHistory(io).Record(Event("0f1a-read"));
        EXPECT_NE(err.str(), "");
        shown += out.str() + err.str();
        KeepSetting({});
        EXPECT_EQ(test_support::SecretIn(shown), "") << shown;
    }
}

// On a real server: the window's setting takes the history commands there; --database takes them
// to another; with neither, the local file is used as before.
TEST_F(CliHistorySetting, onAServer_theSettingAndTheOptionEachNameWhereTheHistoryIs) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer setting = server->NewDatabase();
    const HistoryServer option = server->NewDatabase();
    KeepSetting(setting.Display());
    {
        std::ostringstream out, err;
        CliIo io{out, err, false};
        CliHistory(io).Record(Event("0e1a-setting"));
        CliHistory(io, HistoryPlaceOf(option.Display().toStdString())).Record(Event("0e1b-option"));
        EXPECT_EQ(err.str(), "");
    }
    const CliRun by_setting = Cli({"history"});
    EXPECT_EQ(by_setting.status, kExitOk) << by_setting.err;
    EXPECT_TRUE(Contains(by_setting.out, "0e1a-setting\t")) << by_setting.out;
    EXPECT_FALSE(Contains(by_setting.out, "0e1b-option")) << by_setting.out;
    const CliRun by_option = Cli({"history", "--database", option.Display().toStdString()});
    EXPECT_EQ(by_option.status, kExitOk) << by_option.err;
    EXPECT_TRUE(Contains(by_option.out, "0e1b-option\t")) << by_option.out;
    EXPECT_FALSE(Contains(by_option.out, "0e1a-setting")) << by_option.out;
    const CliRun synced = Cli({"history", "sync", "--database", option.Display().toStdString()});
    EXPECT_EQ(synced.out, "nothing waits for " + option.Display().toStdString() + "\n");
    EXPECT_FALSE(LocalFileExists());

    KeepSetting(QString());
    const CliRun local = Cli({"history"});
    EXPECT_EQ(local.status, kExitOk) << local.err;
    EXPECT_EQ(local.out, "");
    EXPECT_EQ(local.err, "");
}

}  // namespace
}  // namespace fenrola::cli
