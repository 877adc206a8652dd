// Files of customers' data are the user's alone whatever the umask: the folders the tool makes
// 0700, its files 0600, the settings replaced as 0600; a file of the user's own that others could
// read is narrowed once, with a line that says so, and a link or a file of another kind is never
// touched.
#include "model/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "model/safe_file.h"
#include "model/settings_file.h"
#include "temp_dir.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000;
}

// The widest umask of all, and the notices said meanwhile; both as they were after.
class PrivateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        old_umask_ = ::umask(0);
        SetPrivacyNotice([this](const std::string& line) { notices_.push_back(line); });
    }
    void TearDown() override {
        SetPrivacyNotice(nullptr);
        ::umask(old_umask_);
    }
    void Write(const fs::path& path, unsigned mode) {
        std::ofstream(path) << "Customer: J. Novák\n";
        ::chmod(path.c_str(), mode);
    }

    test_support::TempDir temp_{"private_file_test"};
    const fs::path& dir_ = temp_.path();
    std::vector<std::string> notices_;
    mode_t old_umask_ = 0;
};

TEST_F(PrivateFile, madeUnderAnOpenUmask_foldersAndFilesAreTheUsersAlone) {
    const fs::path deep = dir_ / "data" / "queue" / "server";
    ASSERT_TRUE(MakePrivateFolder(deep));
    for (const fs::path& made : {dir_ / "data", dir_ / "data" / "queue", deep})
        EXPECT_EQ(ModeOf(made), 0700u) << made;
    EXPECT_EQ(ModeOf(dir_), 0700u) << "a folder that was there is left as it is";
    ASSERT_TRUE(MakePrivateFile(deep / "history.sqlite"));
    EXPECT_EQ(ModeOf(deep / "history.sqlite"), 0600u);
    ASSERT_TRUE(ReplacePrivateFileContents(deep / "new.ini", "a=1\n"));
    EXPECT_EQ(ModeOf(deep / "new.ini"), 0600u);
    // The settings, the snapshot and their folder, as the window and the command line write them.
    const fs::path config = dir_ / "config" / "fenrola04";
    ASSERT_TRUE(WriteSettings(config, Settings{}));
    ParameterImage image;
    ASSERT_TRUE(WriteSnapshot(config, image));
    EXPECT_EQ(ModeOf(dir_ / "config"), 0700u);
    EXPECT_EQ(ModeOf(config), 0700u);
    EXPECT_EQ(ModeOf(SettingsFilePath(config)), 0600u);
    EXPECT_EQ(ModeOf(SnapshotFilePath(config)), 0600u);
    EXPECT_EQ(notices_, std::vector<std::string>{});
}

TEST_F(PrivateFile, wideFileOfTheUsersOwn_isNarrowedOnceWithALine) {
    const struct {
        const char* name;
        unsigned before;
        unsigned after;
        bool said;
    } cases[] = {
        {"readable by all", 0644, 0600, true},  {"writable by all", 0666, 0600, true},
        {"group only", 0640, 0600, true},       {"read-only, readable by all", 0444, 0400, true},
        {"private already", 0600, 0600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Narrowed where found, and when the settings are replaced.
        const fs::path found = dir_ / "found.csv";
        const fs::path replaced = dir_ / "Fenrola04.ini";
        for (const fs::path& path : {found, replaced}) Write(path, c.before);
        notices_.clear();
        EXPECT_TRUE(NarrowToPrivate(found));
        EXPECT_TRUE(ReplacePrivateFileContents(replaced, "b=2\n"));
        EXPECT_EQ(ModeOf(found), c.after);
        EXPECT_EQ(ModeOf(replaced), c.after);
        ASSERT_EQ(notices_.size(), c.said ? 2u : 0u);
        for (const std::string& line : notices_) {
            EXPECT_NE(line.find("readable by its owner alone"), std::string::npos) << line;
            char before[8];
            std::snprintf(before, sizeof before, "%04o", c.before);
            EXPECT_NE(line.find(before), std::string::npos) << line;
        }
        if (c.said) {
            EXPECT_NE(notices_[0].find(found.string()), std::string::npos) << notices_[0];
        }
        // Once: private now, nothing more is said.
        notices_.clear();
        EXPECT_TRUE(NarrowToPrivate(found));
        EXPECT_EQ(notices_, std::vector<std::string>{});
    }
}

TEST_F(PrivateFile, folderOfLogs_isNarrowedWithOneLineAndLinksAreNotFollowed) {
    Write(dir_ / "a.csv", 0644);
    Write(dir_ / "b.tuning.csv", 0664);
    Write(dir_ / "c.csv", 0600);
    Write(dir_ / "elsewhere", 0644);
    const fs::path logs = dir_ / "logs";
    ASSERT_TRUE(MakePrivateFolder(logs));
    for (const char* name : {"a.csv", "b.tuning.csv", "c.csv"})
        fs::rename(dir_ / name, logs / name);
    fs::create_symlink(dir_ / "elsewhere", logs / "link.csv");
    NarrowFolderToPrivate(logs);
    for (const char* name : {"a.csv", "b.tuning.csv", "c.csv"})
        EXPECT_EQ(ModeOf(logs / name), 0600u) << name;
    EXPECT_EQ(ModeOf(dir_ / "elsewhere"), 0644u) << "what a link names is not the folder's";
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("2 files in " + logs.string()), std::string::npos) << notices_[0];
    notices_.clear();
    NarrowFolderToPrivate(logs);
    EXPECT_EQ(notices_, std::vector<std::string>{});
    EXPECT_TRUE(NarrowToPrivate(logs / "link.csv"));
    EXPECT_EQ(ModeOf(dir_ / "elsewhere"), 0644u);
}

}  // namespace
}  // namespace fenrola
