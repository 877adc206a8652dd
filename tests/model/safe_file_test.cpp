// Replacing and reading whole files whatever stands under their names. Replacing refuses what is
// not a regular file (a FIFO or a device, directly or through links) and leaves it as it was; in a
// sticky folder anyone may write to, a link another user planted is not followed, the writer's own
// is. A write killed midway leaves a temporary that the clean-up removes, and nothing else beside
// the file: not the user's look-alike files, not a temporary a running write holds, not another
// user's, not a link or a FIFO. Reading takes regular files only, never waits on a FIFO nor reads a
// device, and stops at its limit. Cases that need a second user or a device node run as root, with
// the write itself made by an unprivileged user in a child process.
#include "model/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "temp_dir.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kWriter = 65534;  // nobody: the unprivileged user the writes run as
constexpr uid_t kOther = 65533;   // someone else

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool IsFifo(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs `write` in a child process as `uid` and says whether it returned true; none when the
// child could not become that user.
std::optional<bool> RunAs(uid_t uid, const std::function<bool()>& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

class SafeFile : public ::testing::Test {
  protected:
    // Every entry of the folder with its kind, to see what a write changed.
    std::map<std::string, fs::file_type> Entries() const {
        std::map<std::string, fs::file_type> entries;
        for (const auto& entry : fs::directory_iterator(dir_))
            entries[entry.path().filename().string()] = entry.symlink_status().type();
        return entries;
    }

    test_support::TempDir temp_{"safe_file_test"};
    const fs::path& dir_ = temp_.path();
};

TEST_F(SafeFile, notARegularFile_refusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> place;  // puts something at dir/"set"
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "set").c_str(), 0644); }},
        {"a link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0644);
             fs::create_symlink("pipe", d / "set");
         }},
        {"a link to a link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0644);
             fs::create_symlink(d / "pipe", d / "middle");
             fs::create_symlink("middle", d / "set");
         }},
        {"a link to a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "folder");
             fs::create_symlink("folder", d / "set");
         }},
        {"a link to itself", [](const fs::path& d) { fs::create_symlink("set", d / "set"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "pipe");
        fs::remove_all(dir_ / "middle");
        fs::remove_all(dir_ / "folder");
        fs::remove(dir_ / "set");
        c.place(dir_);
        const auto before = Entries();
        EXPECT_FALSE(ReplaceFileContents(dir_ / "set", "new"));
        EXPECT_EQ(Entries(), before) << "nothing replaced, no temporary left";
        if (fs::exists(dir_ / "pipe")) {
            EXPECT_TRUE(IsFifo(dir_ / "pipe"));
        }
    }
}

TEST_F(SafeFile, deviceNode_refusedDirectlyAndThroughALink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a device node (the FIFO cases run)";
    // A node of its own, like /dev/null, so that the real one is never at stake.
    ASSERT_EQ(::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    fs::create_symlink("null", dir_ / "Fenrola04.ini");
    for (const char* name : {"Fenrola04.ini", "null"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReplaceFileContents(dir_ / name, "new"));
        struct stat info {};
        ASSERT_EQ(::lstat((dir_ / "null").c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the node stays a device";
        EXPECT_TRUE(fs::is_symlink(dir_ / "Fenrola04.ini"));
        EXPECT_EQ(Entries().size(), 2u) << "no temporary left";
    }
}

TEST_F(SafeFile, linkInASharedStickyFolder_followedOnlyWhenTheWritersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs root to plant";
    // A home of the writer's with a file of theirs, and a shared folder like /tmp.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path home = dir_ / "home", shared = dir_ / "tmp", file = home / "set.ign";
    fs::create_directory(home);
    fs::create_directory(shared);
    ASSERT_EQ(::chown(home.c_str(), kWriter, kWriter), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(file, "mine");
    ASSERT_EQ(::chown(file.c_str(), kWriter, kWriter), 0);

    struct Case {
        const char* name;
        uid_t link_owner;
        bool followed;
    };
    const Case cases[] = {{"planted by another user", kOther, false},
                          {"the writer's own", kWriter, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, "mine");
        const fs::path link = shared / "out.ign";
        fs::remove(link);
        fs::create_symlink(file, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        const std::optional<bool> written =
            RunAs(kWriter, [&] { return ReplaceFileContents(link, "defaults"); });
        ASSERT_TRUE(written.has_value()) << "could not become the writer";
        EXPECT_EQ(*written, c.followed);
        EXPECT_EQ(ReadFile(file), c.followed ? "defaults" : "mine");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

TEST_F(SafeFile, ownLinkInAStickyFolder_writesThroughIt) {
    const fs::path shared = dir_ / "tmp";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(dir_ / "set.ign", "old");
    fs::create_symlink(dir_ / "set.ign", shared / "out.ign");
    EXPECT_TRUE(ReplaceFileContents(shared / "out.ign", "new"));
    EXPECT_EQ(ReadFile(dir_ / "set.ign"), "new");
    EXPECT_TRUE(fs::is_symlink(shared / "out.ign"));
}

// Kills a child process by the file size limit while it writes `path` through the safe writer,
// as a kill at that moment would; the temporary it was writing stays.
void KillDuringWrite(const fs::path& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ReplaceFileContents(path, std::string(1000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not killed";
}

TEST_F(SafeFile, writeKilled_itsTemporaryRemovedByTheCleanUpAndNothingElse) {
    const fs::path target = dir_ / "Fenrola04.ini";
    WriteFile(target, "old");
    // Look-alikes and the user's own files beside it stay.
    const char* kept[] = {"Fenrola04.ini.tmp",
                          "Fenrola04.ini.bak",
                          ".Fenrola04.ini.fenrola04-abc",
                          ".Fenrola04.ini.fenrola04-abcdefg",
                          ".other.ini.fenrola04-ABCDEF",
                          ".Fenrola04.ini.fenrola04-my.bak"};
    for (const char* name : kept) WriteFile(dir_ / name, "keep");
    // So do a temporary a running write holds, a link and a FIFO under a temporary's name.
    WriteFile(dir_ / ".Fenrola04.ini.fenrola04-Held00", "in use");
    const int held = ::open((dir_ / ".Fenrola04.ini.fenrola04-Held00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    WriteFile(dir_ / "elsewhere", "linked");
    fs::create_symlink("elsewhere", dir_ / ".Fenrola04.ini.fenrola04-Link00");
    ASSERT_EQ(::mkfifo((dir_ / ".Fenrola04.ini.fenrola04-Fifo00").c_str(), 0644), 0);
    if (::geteuid() == 0) {
        WriteFile(dir_ / ".Fenrola04.ini.fenrola04-Other0", "someone else's");
        ASSERT_EQ(::chown((dir_ / ".Fenrola04.ini.fenrola04-Other0").c_str(), kOther, kOther), 0);
    }
    const auto before = Entries();

    KillDuringWrite(target);
    auto after_kill = Entries();
    ASSERT_EQ(after_kill.size(), before.size() + 1) << "the kill left one temporary";
    EXPECT_EQ(ReadFile(target), "old");

    RemoveStrayTemporaries(target);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadFile(dir_ / "elsewhere"), "linked");
    ::close(held);
}

TEST_F(SafeFile, readRegularFile_onlyRegularFilesUpToTheLimit) {
    WriteFile(dir_ / "ports.ini", "COM1=/dev/ttyUSB7\n");
    fs::create_symlink("ports.ini", dir_ / "link");
    ::mkfifo((dir_ / "fifo").c_str(), 0644);
    fs::create_symlink(dir_ / "fifo", dir_ / "link-fifo");
    fs::create_symlink("/dev/zero", dir_ / "link-zero");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* name;
        std::size_t limit;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"ports.ini", 4096, "COM1=/dev/ttyUSB7\n"},
        {"link", 4096, "COM1=/dev/ttyUSB7\n"},
        {"ports.ini", 5, "COM1="},
        {"fifo", 4096, std::nullopt},  // no writer: waiting would never end
        {"link-fifo", 4096, std::nullopt},
        {"link-zero", 4096, std::nullopt},  // endless
        {"folder", 4096, std::nullopt},
        {"missing", 4096, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(ReadRegularFile(dir_ / c.name, c.limit), c.read);
    }
}

}  // namespace
}  // namespace fenrola
