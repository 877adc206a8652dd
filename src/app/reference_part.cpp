/*
 * Manages the editor's reference set and its controls. AddItems builds the View > Reference
 * submenu, the Changes since read item, Edit > Copy from reference and a checkable legend button
 * in the status bar, and hooks the editor's focused-cell callback. A set from a file, from the
 * History window or read from the unit passes through Use, which hands it to the editor, shows it
 * and names it; Off drops it. Update brings the menu check, the unit item's enabled state and the
 * legend's visibility, check and text into line with the editor, so the steps that change the
 * reference or the language call it.
 */
#include "app/reference_part.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "editor/block_selection.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/reference_tint.h"
#include "lang/messages.h"
#include "lang/reference_texts.h"
#include "link/qt_text.h"
#include "model/parameter_file.h"
#include "session/session.h"

namespace fenrola {

namespace {

// The text in the chosen language, or its English text when Pick has none for that language.
QString T(int language, ReferenceMsg id) {
    return Q(Pick(language, id).value_or(ReferenceText(id).en));
}

// The legend's two colours side by side: more on the left, less on the right.
QIcon LegendIcon() {
    QPixmap pixmap(24, 12);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 12, 12, kReferenceMore);
    painter.fillRect(12, 0, 12, 12, kReferenceLess);
    return QIcon(pixmap);
}

}  // namespace

ReferencePart::ReferencePart(PartContext context, const Session& session,
                             const ParameterImage& image, Editor& editor)
    : QObject(context.window),
      context_(std::move(context)),
      session_(session),
      image_(image),
      editor_(editor) {}

void ReferencePart::AddItems(QMainWindow& window) {
    // Without a View menu, none of these items exist and MenuReferenceUnit and MenuReferenceShow
    // stay null; Update checks both before using them.
    if (auto* view = window.findChild<QMenu*>(QStringLiteral("MenuView"))) {
        auto* menu = new QMenu(EnglishMenuCaption("MenuReference"), &window);
        menu->setObjectName(QStringLiteral("MenuReference"));
        menu->menuAction()->setObjectName(QStringLiteral("MenuReference"));
        view->addMenu(menu);
        connect(AddMenuItem(*menu, "MenuReferenceFile"), &QAction::triggered, this,
                &ReferencePart::MenuFileClick);
        connect(AddMenuItem(*menu, "MenuReferenceHistory"), &QAction::triggered, this,
                &ReferencePart::MenuHistoryClick);
        MenuReferenceUnit = AddMenuItem(*menu, "MenuReferenceUnit");
        connect(MenuReferenceUnit, &QAction::triggered, this, &ReferencePart::MenuUnitClick);
        connect(AddMenuItem(*menu, "MenuReferenceOff"), &QAction::triggered, this,
                &ReferencePart::MenuOffClick);
        menu->addSeparator();
        MenuReferenceShow = AddMenuItem(*menu, "MenuReferenceShow", true);
        MenuReferenceShow->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));  // F9 programs
        MenuReferenceShow->setShortcutContext(Qt::WindowShortcut);
        connect(MenuReferenceShow, &QAction::triggered, this, &ReferencePart::Show);
        // Whether the unit's set was read is known when the menu opens.
        connect(menu, &QMenu::aboutToShow, this, &ReferencePart::Update);
        connect(AddMenuItem(*view, "MenuChangesSinceRead"), &QAction::triggered, this,
                &ReferencePart::MenuChangesClick);
    }
    if (auto* edit = window.findChild<QMenu*>(QStringLiteral("MenuEdit"))) {
        edit->addSeparator();
        connect(AddMenuItem(*edit, "MenuCopyFromReference"), &QAction::triggered, this,
                &ReferencePart::MenuCopyClick);
    }
    // The legend is made even without the menus; the Update at the end shows it only once a
    // reference is chosen.
    legend_ = new QToolButton(&window);
    legend_->setObjectName(QStringLiteral("ButtonReference"));
    legend_->setCheckable(true);
    legend_->setAutoRaise(true);
    legend_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    legend_->setIcon(LegendIcon());
    connect(legend_, &QToolButton::clicked, this, &ReferencePart::Show);
    window.statusBar()->addPermanentWidget(legend_);
    // Each cell the editor focuses replaces the line kept for the legend; Update uses that line
    // only while the reference is shown.
    editor_.ReferenceCellFocused = [this](const QString& line) {
        cell_ = line;
        Update();
    };
    Update();
}

void ReferencePart::MenuFileClick() {
    // The dialog starts at the last parameter file when the window has set LastFile; an empty path
    // means the dialog was cancelled.
    const QString path = context_.dialogs->OpenFileName(LastFile ? LastFile() : QString());
    if (path.isEmpty()) return;
    const std::filesystem::path file(path.toStdString());
    std::ifstream in;
    std::error_code error;
    // Only a regular file is opened, and the error_code keeps the check from throwing. For a
    // missing file or anything else, the stream stays closed and the open-file error is reported.
    if (std::filesystem::is_regular_file(file, error)) in.open(file, std::ios::binary);
    const int language = context_.Language();
    if (!in.is_open() || !in) {
        context_.tell(Said(language, Msg::OpenFileError));
        return;
    }
    // A file that opens but does not load as a parameter set is reported as a version error, and
    // the current reference is left unchanged.
    const auto set = LoadParameterSet(in);
    if (!set) {
        context_.tell(Said(language, Msg::FileVersionError));
        return;
    }
    Use(*set, Source::File, QFileInfo(path).fileName());
}

void ReferencePart::MenuHistoryClick() {
    // When the History window has a chosen event, HistorySet passes its set to Use and returns
    // true. Otherwise, or when HistorySet is unset, the window is shown and the user is asked to
    // choose an event.
    const bool asked =
        HistorySet && HistorySet([this](const ParameterImage& set, const QString& name) {
            Use(set, Source::History, name);
        });
    if (asked) return;
    if (ShowHistory) ShowHistory();
    context_.show_result(T(context_.Language(), ReferenceMsg::ChooseEvent));
}

void ReferencePart::MenuUnitClick() {
    const ParameterImage* unit = session_.UnitSet();
    // Without the unit's set, the reference stays unchanged and a message says why.
    if (!unit) {
        context_.show_result(T(context_.Language(), ReferenceMsg::NoUnitSet));
        return;
    }
    Use(*unit, Source::Unit);
}

void ReferencePart::MenuOffClick() {
    // Off both drops the reference and hides it, so the legend is hidden by the Update that
    // follows.
    editor_.SetReference(nullptr);
    editor_.ShowReference(false);
    cell_.clear();
    Update();
    context_.show_result(T(context_.Language(), ReferenceMsg::Off));
}

void ReferencePart::Use(const ParameterImage& set, Source source, const QString& name) {
    // Source and name are stored before Update so that What names the new set. The focused-cell
    // line described the old set, so it is cleared.
    source_ = source;
    name_ = name;
    cell_.clear();
    editor_.SetReference(&set);
    editor_.ShowReference(true);
    Update();
    context_.show_result(T(context_.Language(), ReferenceMsg::Chosen).arg(What()));
}

void ReferencePart::Show(bool on) {
    // Asking to show with no reference chosen is refused and turned into hiding, so Update leaves
    // the menu item and the legend unchecked.
    if (on && !editor_.Reference()) {
        context_.show_result(T(context_.Language(), ReferenceMsg::NoReference));
        on = false;
    }
    cell_.clear();
    editor_.ShowReference(on);
    Update();
}

void ReferencePart::MenuCopyClick() {
    const auto chosen = editor_.Selection().Current();
    // With no block chosen, nothing is copied and the empty-block refusal is shown.
    if (!chosen) {
        context_.show_result(Said(context_.Language(), MessageOf(BlockRefusal::kEmptyBlock)));
        return;
    }
    editor_.CopyFromReference(chosen->grid, chosen->block);
}

void ReferencePart::MenuChangesClick() {
    // The list is made once and kept while it is open. Because of WA_DeleteOnClose, closing it
    // deletes the list and the QPointer becomes null, so the next click makes a new one.
    if (!changes_) {
        changes_ = new ChangesList(editor_, image_, *context_.language, context_.window);
        changes_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Refreshed on every click, also when the list is already open.
    changes_->Refresh();
    changes_->show();
    changes_->raise();
    changes_->activateWindow();
}

QString ReferencePart::What() const {
    const int language = context_.Language();
    // File and History put name_ into their text; Unit breaks out to the text after the switch,
    // which also serves any other value.
    switch (source_) {
        case Source::File:
            return T(language, ReferenceMsg::FromFile).arg(name_);
        case Source::History:
            return T(language, ReferenceMsg::FromHistory).arg(name_);
        case Source::Unit:
            break;
    }
    return T(language, ReferenceMsg::FromUnit);
}

void ReferencePart::Update() {
    const int language = context_.Language();
    // A reference can be chosen but hidden: the legend is then visible but unchecked, and its text
    // names only the source.
    const bool chosen = editor_.Reference() != nullptr;
    const bool shown = editor_.ReferenceShown();
    if (MenuReferenceUnit) MenuReferenceUnit->setEnabled(session_.UnitSet() != nullptr);
    if (MenuReferenceShow) MenuReferenceShow->setChecked(shown);
    if (!legend_) return;
    legend_->setVisible(chosen);
    legend_->setChecked(shown);
    QString text = T(language, ReferenceMsg::Legend).arg(What());
    if (shown) text += QStringLiteral(" — ") + T(language, ReferenceMsg::Colours);
    // Example: when the reference is shown and a cell is focused, CellLine takes the
    // legend-and-colours text as its first argument and the cell's line as its second.
    if (shown && !cell_.isEmpty()) text = T(language, ReferenceMsg::CellLine).arg(text, cell_);
    legend_->setText(text);
    legend_->setToolTip(T(language, ReferenceMsg::Colours));
}

void ReferencePart::LanguageChanged() {
    // The cell line was written in the old language, so it is dropped.
    cell_.clear();
    Update();
    if (changes_) changes_->LanguageChanged();
    // The tool tips speak the language's numbers.
    if (editor_.ReferenceShown()) editor_.ShowReference(true);
}

}  // namespace fenrola
