// The window's program on its command line: which words make it answer and end instead of
// opening the window (so that --help and --version need no display), what it answers, and where
// it finds the manual: beside the program under share/ wherever its tree was unpacked, else the
// build's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>

#include "app/app_paths.h"
#include "app/command_line.h"
#include "model/version.h"

namespace fenrola {
namespace {

TEST(CommandLine, helpAndVersionAnywhere_answerWithoutWindow_otherWordsStartIt) {
    const struct {
        QStringList arguments;
        bool answered;
    } cases[] = {
        {{}, false},
        {{"ENGLISH"}, false},
        {{"CESKY", "--help"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        {{"DEUTSCH", "--version"}, true},
        {{"-platform", "offscreen"}, false},
        {{"--helpme"}, false},
        {{"-help"}, false},
        {{"help"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsweredWithoutWindow(c.arguments), c.answered)
            << c.arguments.join(' ').toStdString();
}

TEST(CommandLine, answer_helpWinsOverVersion_versionIsTheToolsVersion) {
    const QString version = QStringLiteral("fenrola04 %1\n").arg(QString::fromUtf8(ToolVersion()));
    EXPECT_EQ(CommandLineAnswer({"--version"}, {}), version);
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--version", "--help"}}) {
        const QString text = CommandLineAnswer(arguments, {});
        EXPECT_TRUE(text.startsWith("Usage: fenrola04 [ENGLISH | CESKY | DEUTSCH] [FILE.ign]\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("FENROLA04_COM1 .. FENROLA04_COM10")) << text.toStdString();
    }
}

// The window's start words in any order: the first exact language word selects the language,
// every other word is a file to open, "--" makes the rest files, options are left to Qt.
TEST(CommandLine, startArguments_languageAndFilesInAnyOrder) {
    const struct {
        QStringList arguments;
        std::optional<std::uint8_t> language;
        QStringList files;
    } cases[] = {
        {{}, std::nullopt, {}},
        {{"ENGLISH"}, 1, {}},
        {{"CESKY"}, 0, {}},
        {{"DEUTSCH"}, 2, {}},
        {{"/home/dílna/set.ign"}, std::nullopt, {"/home/dílna/set.ign"}},
        {{"ENGLISH", "set.ign"}, 1, {"set.ign"}},
        {{"set.ign", "DEUTSCH"}, 2, {"set.ign"}},
        {{"a.ign", "CESKY", "b.ign"}, 0, {"a.ign", "b.ign"}},
        {{"DEUTSCH", "ENGLISH"}, 2, {}},
        {{"english"}, std::nullopt, {"english"}},
        {{"-style", "x.ign", "--reverse"}, std::nullopt, {"x.ign"}},
        {{"--", "-x.ign", "ENGLISH"}, std::nullopt, {"-x.ign", "ENGLISH"}},
        {{"CESKY", "--", "DEUTSCH"}, 0, {"DEUTSCH"}},
        {{"", "set.ign"}, std::nullopt, {"set.ign"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartArguments start = ReadStartArguments(c.arguments);
        EXPECT_EQ(start.language, c.language);
        EXPECT_EQ(start.files, c.files);
    }
    EXPECT_TRUE(CommandLineAnswer({"--help"}, {}).contains("FILE.ign"));
}

TEST(CommandLine, manualBesideAnUnpackedProgram_isFoundAndNamedInTheHelp) {
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QDir root(tree.path());
    ASSERT_TRUE(root.mkpath("usr/bin"));
    ASSERT_TRUE(root.mkpath("usr/share/fenrola04/manual"));
    const char* names[] = {"fenrola04_cs.html", "fenrola04_en.html", "fenrola04_de.html"};
    for (const char* name : names) {
        QFile file(root.filePath(QStringLiteral("usr/share/fenrola04/manual/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString bin = root.filePath("usr/bin");
    const QString manual_dir = QDir(root.filePath("usr/share/fenrola04/manual")).canonicalPath();
    for (int language = 0; language < 3; ++language)
        EXPECT_EQ(FindManual(language, bin), manual_dir + '/' + names[language]);
    EXPECT_TRUE(
        CommandLineAnswer({"--help"}, bin)
            .contains("\nManual (Help > Contents): " + manual_dir + "/fenrola04_en.html\n"));
    EXPECT_EQ(FindManual(3, bin), QString());
    EXPECT_EQ(FindManual(-1, bin), QString());
}

TEST(CommandLine, noManualBesideTheProgram_theBuildsOwnIsFound) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString path = FindManual(2, empty.path());
    EXPECT_TRUE(path.endsWith("/fenrola04_de.html")) << path.toStdString();
    EXPECT_FALSE(path.startsWith(empty.path())) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

}  // namespace
}  // namespace fenrola
