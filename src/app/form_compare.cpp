// Comparing parameter sets from the window: the editor's set with the unit's (read into a buffer
// of its own, the editor untouched), with a file, or two files with each other.
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <fstream>

#include "app/form_hlav.h"
#include "editor/compare_dialog.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/qt_text.h"
#include "model/parameter_file.h"

namespace fenrola {

void TFormHlav::WireCompare() {
    const auto add = [this](const char* menu_name, const char* name, const char* before) {
        auto* menu = findChild<QMenu*>(QLatin1String(menu_name));
        if (!menu) return static_cast<QAction*>(nullptr);
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        QAction* at = before ? findChild<QAction*>(QLatin1String(before)) : nullptr;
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
        connect(MenuCompareUnit, &QAction::triggered, this, &TFormHlav::MenuCompareUnitClick);
    if (MenuCompareFile)
        connect(MenuCompareFile, &QAction::triggered, this, &TFormHlav::MenuCompareFileClick);
    if (MenuCompareFiles)
        connect(MenuCompareFiles, &QAction::triggered, this, &TFormHlav::MenuCompareFilesClick);
    UpdateCompareTexts();
}

void TFormHlav::UpdateCompareTexts() {
    const std::pair<QAction*, Msg> items[] = {{MenuCompareUnit, Msg::CompareUnitItem},
                                              {MenuCompareFile, Msg::CompareFileItem},
                                              {MenuCompareFiles, Msg::CompareFilesItem}};
    for (const auto& [action, text] : items)
        if (action) action->setText(Said(language_, text));
}

void TFormHlav::MenuCompareUnitClick() {
    if (ReplayRefuses()) return;
    if (session_.Transfer().Running()) {
        ShowResult(Said(language_, Msg::CompareReadFirst));
        return;
    }
    editor_->SettleTyped();
    compare_buffer_ = std::make_unique<ParameterImage>();
    comparing_ = true;
    ShowResult(Said(language_, Msg::CompareReading));
    ApplyEffects(session_.StartReadInto(*compare_buffer_));
}

// The compare read ended: the list when the unit's set came whole and verified, with when and
// where it was read; otherwise the status bar says why.
void TFormHlav::CompareEnded() {
    comparing_ = false;
    std::unique_ptr<ParameterImage> unit = std::move(compare_buffer_);
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    if (!unit || outcome != Msg::VerifyOk) {
        ShowResult(Said(language_, Msg::CompareReadFailed)
                       .arg(outcome ? Said(language_, *outcome) : QStringLiteral("?")));
        return;
    }
    const QString read_from =
        Said(language_, Msg::CompareReadFrom)
            .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                 QStringLiteral("COM%1 (%2)")
                     .arg(com_port_)
                     .arg(QString::fromStdString(ports_.Device(com_port_))));
    ShowResult(read_from);
    // Shown once the tick has returned: a dialog inside the timer's slot would stop the timer.
    QTimer::singleShot(0, this, [this, read_from, comparison = CompareSets(image_, *unit)] {
        ShowComparison(comparison, Said(language_, Msg::CompareEditor),
                       Said(language_, Msg::CompareUnit), read_from);
    });
}

std::optional<ParameterImage> TFormHlav::LoadForCompare(const QString& path) {
    std::ifstream in;
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error))
        in.open(std::filesystem::path(path.toStdString()), std::ios::binary);
    if (!in.is_open() || !in) {
        FileMessage(Msg::OpenFileError);
        return std::nullopt;
    }
    auto set = LoadParameterSet(in);
    if (!set) FileMessage(Msg::FileVersionError);
    return set;
}

void TFormHlav::MenuCompareFileClick() {
    const QString path = dialogs_->OpenFileName(ini_dir_);
    if (path.isEmpty()) return;
    const auto file = LoadForCompare(path);
    if (!file) return;
    editor_->SettleTyped();
    ShowComparison(CompareSets(image_, *file, SetOrigin::kHeld, SetOrigin::kFile),
                   Said(language_, Msg::CompareEditor), QFileInfo(path).fileName());
}

void TFormHlav::MenuCompareFilesClick() {
    const QString first = dialogs_->OpenFileName(ini_dir_);
    if (first.isEmpty()) return;
    const auto a = LoadForCompare(first);
    if (!a) return;
    const QString second = dialogs_->OpenFileName(first);
    if (second.isEmpty()) return;
    const auto b = LoadForCompare(second);
    if (!b) return;
    ShowComparison(CompareSets(*a, *b, SetOrigin::kFile, SetOrigin::kFile),
                   QFileInfo(first).fileName(), QFileInfo(second).fileName());
}

void TFormHlav::ShowComparison(const SetComparison& comparison, const QString& a, const QString& b,
                               const QString& note) {
    CompareDialog dialog(language_, comparison, a, b, *dialogs_, this);
    if (!note.isEmpty()) dialog.SetNote(note);
    if (options_.dialog_open) {
        dialog.show();
        options_.dialog_open(dialog);
        return;
    }
    dialog.exec();
}

}  // namespace fenrola
