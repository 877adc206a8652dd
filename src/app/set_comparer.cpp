#include "app/set_comparer.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "editor/compare_dialog.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/qt_text.h"
#include "model/parameter_file.h"
#include "session/session.h"
#include "workflow/workflow.h"

namespace fenrola {

SetComparer::SetComparer(PartContext context, Session& session, Workflow& workflow,
                         ParameterImage& image, Editor& editor, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      session_(session),
      image_(image),
      editor_(editor),
      workflow_(workflow) {}

SetComparer::~SetComparer() = default;

void SetComparer::AddItems() {
    QWidget* window = context_.window;
    const auto add = [window](const char* menu_name, const char* name, const char* before) {
        auto* menu = window->findChild<QMenu*>(QLatin1String(menu_name));
        if (!menu) return static_cast<QAction*>(nullptr);
        auto* action = new QAction(EnglishMenuCaption(name), window);
        action->setObjectName(QLatin1String(name));
        QAction* at = before ? window->findChild<QAction*>(QLatin1String(before)) : nullptr;
        if (at) {
            menu->insertAction(at, action);
        } else {
            menu->addAction(action);
        }
        return action;
    };
    MenuCompareUnit = add("MenuDevice", "MenuCompareUnit", nullptr);
    MenuCompareFile = add("MenuFile", "MenuCompareFile", "MenuExit");
    MenuCompareFiles = add("MenuFile", "MenuCompareFiles", "MenuExit");
    if (MenuCompareUnit)
        connect(MenuCompareUnit, &QAction::triggered, this, &SetComparer::MenuCompareUnitClick);
    if (MenuCompareFile)
        connect(MenuCompareFile, &QAction::triggered, this, &SetComparer::MenuCompareFileClick);
    if (MenuCompareFiles)
        connect(MenuCompareFiles, &QAction::triggered, this, &SetComparer::MenuCompareFilesClick);
}

void SetComparer::MenuCompareUnitClick() {
    if (Refused()) return;
    const int language = context_.Language();
    if (session_.Transfer().Running()) {
        context_.show_result(Said(language, Msg::CompareReadFirst));
        return;
    }
    editor_.SettleTyped();
    context_.show_result(Said(language, Msg::CompareReading));
    workflow_.ReadForComparing(
        [this](std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome) {
            CompareWithUnit(std::move(unit), outcome);
        });
}

void SetComparer::CompareWithUnit(std::unique_ptr<ParameterImage> unit,
                                  std::optional<Msg> outcome) {
    const int language = context_.Language();
    if (!unit) {
        context_.show_result(Said(language, Msg::CompareReadFailed)
                                 .arg(outcome ? Said(language, *outcome) : QStringLiteral("?")));
        return;
    }
    const QString read_from =
        Said(language, Msg::CompareReadFrom)
            .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                 PortText());
    context_.show_result(read_from);
    // Shown once the tick has returned: a dialog inside the timer's slot would stop the timer.
    QTimer::singleShot(0, this, [this, read_from, comparison = CompareSets(image_, *unit)] {
        const int now = context_.Language();
        Show(comparison, Said(now, Msg::CompareEditor), Said(now, Msg::CompareUnit), read_from);
    });
}

std::optional<ParameterImage> SetComparer::Load(const QString& path) {
    const std::filesystem::path file(path.toStdString());
    std::ifstream in;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) in.open(file, std::ios::binary);
    const auto say = [this](Msg text) {
        if (const auto t = Pick(context_.Language(), text)) context_.tell(Q(*t));
    };
    if (!in.is_open() || !in) {
        say(Msg::OpenFileError);
        return std::nullopt;
    }
    auto set = LoadParameterSet(in);
    if (!set) say(Msg::FileVersionError);
    return set;
}

void SetComparer::MenuCompareFileClick() {
    const QString path = context_.dialogs->OpenFileName(LastFile());
    if (path.isEmpty()) return;
    const auto file = Load(path);
    if (!file) return;
    editor_.SettleTyped();
    Show(CompareSets(image_, *file, SetOrigin::kHeld, SetOrigin::kFile),
         Said(context_.Language(), Msg::CompareEditor), QFileInfo(path).fileName());
}

void SetComparer::MenuCompareFilesClick() {
    const QString first = context_.dialogs->OpenFileName(LastFile());
    if (first.isEmpty()) return;
    const auto a = Load(first);
    if (!a) return;
    const QString second = context_.dialogs->OpenFileName(first);
    if (second.isEmpty()) return;
    const auto b = Load(second);
    if (!b) return;
    Show(CompareSets(*a, *b, SetOrigin::kFile, SetOrigin::kFile), QFileInfo(first).fileName(),
         QFileInfo(second).fileName());
}

void SetComparer::Show(const SetComparison& comparison, const QString& a, const QString& b,
                       const QString& note) {
    CompareDialog dialog(context_.Language(), comparison, a, b, *context_.dialogs, context_.window);
    if (!note.isEmpty()) dialog.SetNote(note);
    context_.Run(dialog);
}

}  // namespace fenrola
