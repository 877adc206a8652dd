// What the window finds under the names of its own files at start: a ports file that is a FIFO or
// a link to a device is neither read (a FIFO would hold the start for ever, a device fill the
// memory) nor replaced, and the Com menu shows the defaults; a ports file that is a link to a
// regular file is read. Temporaries that a killed run left beside the settings, the snapshot, the
// ports file and the last parameter file are removed, and nothing else is.
#include <QAction>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <span>

#include "form_fixture.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

class ConfigFilesWindow : public testing::FormFixture {
  protected:
    fs::path Dir() const { return config.path().toStdString(); }
    QString Com1() { return Control<QAction>("MenuCom1")->text(); }
    // A start that hangs is a failure, not a test run that never ends.
    void CreateWithin(unsigned seconds) {
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        Create();
        ::alarm(0);
    }
};

TEST_F(ConfigFilesWindow, portsFileThatIsNoRegularFile_defaultsUsedAndNothingReplaced) {
    struct Case {
        const char* name;
        void (*place)(const fs::path& dir);
        fs::file_type kept;  // what stays under the name
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "ports.ini").c_str(), 0644); },
         fs::file_type::fifo},
        {"a link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0644);
             fs::create_symlink("pipe", d / "ports.ini");
         },
         fs::file_type::symlink},
        {"a link to a character device",
         [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "ports.ini"); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Dir() / "ports.ini");
        fs::remove(Dir() / "pipe");
        c.place(Dir());
        CreateWithin(20);
        EXPECT_TRUE(Com1().endsWith(QStringLiteral("\t/dev/ttyUSB0"))) << Com1().toStdString();
        EXPECT_EQ(fs::symlink_status(Dir() / "ports.ini").type(), c.kept);
        if (fs::exists(Dir() / "pipe")) {
            EXPECT_EQ(fs::symlink_status(Dir() / "pipe").type(), fs::file_type::fifo);
        }
        form.reset();
    }
}

TEST_F(ConfigFilesWindow, portsFileLinkedToARegularFile_read) {
    {
        QFile real(config.filePath("real-ports"));
        ASSERT_TRUE(real.open(QIODevice::WriteOnly));
        real.write("COM1=/dev/ttyUSB7\n");
    }
    fs::create_symlink("real-ports", Dir() / "ports.ini");
    Create();
    EXPECT_TRUE(Com1().endsWith(QStringLiteral("\t/dev/ttyUSB7"))) << Com1().toStdString();
}

TEST_F(ConfigFilesWindow, start_removesStrayTemporariesOfItsOwnFilesOnly) {
    const fs::path sets = Dir() / "sets";
    fs::create_directory(sets);
    {
        QFile settings(config.filePath("Fenrola04.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(("[FORM_HLAV]\nIniDir=" + (sets / "track.ign").string() + "\n").c_str());
    }
    const fs::path strays[] = {
        Dir() / ".Fenrola04.ini.fenrola04-a1B2c3", Dir() / "._Fenrola04.ini.fenrola04-ZZZZZZ",
        Dir() / ".ports.ini.fenrola04-000000", sets / ".track.ign.fenrola04-q9Q9q9"};
    const fs::path kept[] = {Dir() / "Fenrola04.ini.tmp", Dir() / ".notes.txt.fenrola04-a1B2c3",
                             sets / "track.ign.bak", sets / ".other.ign.fenrola04-q9Q9q9"};
    for (const auto& list : {std::span<const fs::path>(strays), std::span<const fs::path>(kept)}) {
        for (const fs::path& p : list) {
            QFile f(QString::fromStdString(p.string()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p;
            f.write("half written");
        }
    }
    Create();
    for (const fs::path& p : strays) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

}  // namespace
}  // namespace fenrola
