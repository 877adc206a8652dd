// Numbers are grouped as the window's language groups them, whatever the system's locale (the
// tests run with the C locale, which groups with ','): Czech with a no-break space, German with
// '.', English with ','. The value fields show and take back their language's grouping (a plain
// space typed in Czech too), a switch of language regroups what is shown without making the set
// count as changed, the comparison of sets groups its values, and a parameter file groups nothing.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include "editor/compare_dialog.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/set_compare.h"

namespace fenrola {
namespace {

struct Grouping {
    const char* argument;
    int language;
    const char* shown;  // 15000 rpm
    const char* typed;  // 12000 rpm as a technician types it
};

const Grouping kGroupings[] = {
    {"CESKY", kCzech, "15\u00a0000", "12 000"},
    {"ENGLISH", kEnglish, "15,000", "12,000"},
    {"DEUTSCH", kGerman, "15.000", "12.000"},
};

class NumberGrouping : public testing::FormFixture {
  protected:
    QLineEdit* Limiter() { return Control<QLineEdit>("EditOmez1"); }
    void ShowLimiter(int stored) {
        form->Image()[kLimiter1] = static_cast<std::uint8_t>(stored);
        form->EditorPart().ShowImage();
    }
};

TEST_F(NumberGrouping, valueFields_showAndTakeTheLanguagesGrouping) {
    for (const Grouping& g : kGroupings) {
        SCOPED_TRACE(g.argument);
        Create({QString::fromLatin1(g.argument)});
        ShowLimiter(150);
        EXPECT_EQ(Limiter()->text(), QString::fromUtf8(g.shown));
        Limiter()->setText(QString::fromUtf8(g.typed));
        form->EditorPart().GatherControls();
        EXPECT_EQ(form->Image()[kLimiter1], 120);
        form.reset();
    }
}

TEST_F(NumberGrouping, languageSwitch_regroupsWhatIsShownAndChangesNothing) {
    Create({QStringLiteral("ENGLISH")});
    ShowLimiter(150);
    form->EditorPart().History().MarkClean();
    for (const char* item : {"MenuCzech", "MenuGerman", "MenuEnglish", "MenuCzech"}) {
        SCOPED_TRACE(item);
        Control<QAction>(item)->trigger();
        const Grouping& g = kGroupings[form->Language() == kCzech    ? 0
                                       : form->Language() == kGerman ? 2
                                                                     : 1];
        EXPECT_EQ(Limiter()->text(), QString::fromUtf8(g.shown));
        EXPECT_FALSE(form->EditorPart().Typed());
        EXPECT_FALSE(form->windowTitle().endsWith(QStringLiteral(" *")));
    }
    // A text being typed stays as typed.
    Limiter()->setText(QStringLiteral("99x"));
    Control<QAction>("MenuGerman")->trigger();
    EXPECT_EQ(Limiter()->text(), QStringLiteral("99x"));
}

TEST_F(NumberGrouping, comparedValues_groupedAsTheLanguage) {
    ParameterImage a{};
    a[kBike] = 12;
    LoadDefaults(a);
    ParameterImage b = a;
    a[kLimiter1] = 150;
    b[kLimiter1] = 90;
    for (const Grouping& g : kGroupings) {
        SCOPED_TRACE(g.argument);
        CompareDialog dialog(g.language, CompareSets(a, b), QStringLiteral("a.ign"),
                             QStringLiteral("b.ign"), dialogs);
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("TableCompareList"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 3)->text(), QString::fromUtf8(g.shown));
    }
}

TEST_F(NumberGrouping, parameterFile_groupsNothingInAnyLanguage) {
    for (const Grouping& g : kGroupings) {
        SCOPED_TRACE(g.argument);
        Create({QString::fromLatin1(g.argument)});
        ShowLimiter(150);
        const QString path = config.filePath(QStringLiteral("%1.ign").arg(g.argument));
        dialogs.file_answer = path;
        Control<QAction>("MenuSave")->trigger();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("LIMITER1 +15000 "))))
            << text.left(300).toStdString();
        EXPECT_FALSE(text.contains(QChar(0x00a0)));
        form.reset();
    }
}

}  // namespace
}  // namespace fenrola
