// A history address that holds a password, in any of its forms, never shows it: not in the
// parser's reason, the place's error from wherever the address came, the place's name, nor the
// queue's folder; a bad address is said by what is wrong in it.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "history/history_place.h"
#include "history/history_server.h"
#include "secret_addresses.h"

namespace fenrola {
namespace {

using test_support::kSecretAddresses;
using test_support::SecretIn;

TEST(HistorySecretTest, everyTextThatNamesTheServer_showsNoPassword) {
    const QString folder = QStringLiteral("/var/tmp/bench");
    for (const auto& c : kSecretAddresses) {
        SCOPED_TRACE(c.form);
        const QString address = QString::fromUtf8(c.address);
        QString why;
        EXPECT_FALSE(ParseHistoryServer(address, why).has_value());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(SecretIn(why.toStdString()), "") << why.toStdString();
        // The reason says what is wrong, and never repeats the address as typed.
        EXPECT_FALSE(why.contains(QStringLiteral("db.example"))) << why.toStdString();
        for (const char* source : {HistoryPlace::kVariable, HistoryPlace::kSetting,
                                   HistoryPlace::kOption, static_cast<const char*>(nullptr)}) {
            const HistoryPlace place = HistoryPlace::FromAddress(address, folder, source);
            EXPECT_FALSE(place.OnServer());
            EXPECT_FALSE(place.error.isEmpty());
            const std::string shown = place.error.toStdString() + "\n" +
                                      place.Display().toStdString() + "\n" +
                                      HistoryQueueFolder(place).toStdString();
            EXPECT_EQ(SecretIn(shown), "") << shown;
        }
        const HistoryPlace chosen = HistoryPlace::Chosen({}, address, {}, folder);
        EXPECT_EQ(SecretIn(chosen.error.toStdString()), "") << chosen.error.toStdString();
        EXPECT_EQ(chosen.Display(), QStringLiteral("/var/tmp/bench/history.sqlite"));
    }
}

// What is wrong is said: a password, the key=value form (refused, never taken for a folder),
// parameters, a missing database, a port out of range.
TEST(HistorySecretTest, badAddress_isDescribedByWhatIsWrong) {
    const struct {
        const char* address;
        const char* says;
    } cases[] = {
        {"postgresql://bench:a/b@db/h", "holds a password"},
        {"postgresql://bench@db/h?password=x", "holds a password"},
        {"host=db password=x dbname=h", "key=value form"},
        {"host=db dbname=h", "key=value form"},
        {"postgresql://bench@db/h?sslmode=require", "parameters after '?'"},
        {"postgresql://bench@db", "names no database"},
        {"postgresql://bench@db:0/h", "port 0"},
        {"/home/bench/history", "not a postgresql:// address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const HistoryPlace place =
            HistoryPlace::FromAddress(QString::fromUtf8(c.address), QStringLiteral("/x"));
        EXPECT_FALSE(place.OnServer());
        EXPECT_EQ(place.folder, QStringLiteral("/x"));
        EXPECT_TRUE(place.error.startsWith(QStringLiteral("FENROLA04_DATABASE: ")))
            << place.error.toStdString();
        EXPECT_TRUE(place.error.contains(QString::fromUtf8(c.says))) << place.error.toStdString();
        EXPECT_FALSE(place.error.contains(QString::fromUtf8(c.address)))
            << place.error.toStdString();
    }
}

TEST(HistorySecretTest, maskedAddress_hidesEveryPasswordAndKeepsTheRest) {
    const struct {
        const char* address;
        const char* masked;
    } cases[] = {
        {"postgresql://bench@db.example:5433/workshop",
         "postgresql://bench@db.example:5433/workshop"},
        {"postgresql://db.example:5433/workshop", "postgresql://db.example:5433/workshop"},
        {"postgresql://bench:s3cret@db.example/workshop",
         "postgresql://bench:***@db.example/workshop"},
        {"postgresql://bench:s/e@c@db.example/workshop",
         "postgresql://bench:***@db.example/workshop"},
        {"postgresql://bench@db/h?password=s&x=y", "postgresql://bench@db/h?password=***"},
        {"postgresql://db:5432/h?password=a@b", "postgresql://db:***"},
        {"host=db password=s3cret dbname=h", "host=db password=*** dbname=h"},
        {"host=db password = 's e\\'c' dbname=h", "host=db password = *** dbname=h"},
        {"host=db sslpassword=k passfile=/p", "host=db sslpassword=*** passfile=/p"},
        {"/home/bench/history", "/home/bench/history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(MaskedAddress(QString::fromUtf8(c.address)).toStdString(), c.masked);
    }
    for (const auto& c : kSecretAddresses) {
        SCOPED_TRACE(c.form);
        const std::string masked = MaskedAddress(QString::fromUtf8(c.address)).toStdString();
        EXPECT_EQ(SecretIn(masked), "") << masked;
        EXPECT_NE(masked.find("***"), std::string::npos) << masked;
    }
}

}  // namespace
}  // namespace fenrola
