/*
 * Shows the set's undo history in a window of its own: a first row for the start, then one row per
 * step named by its message. The rows are rebuilt whenever the SetHistory emits Changed or the
 * language changes. The row at the history's index is bold and chosen, and rows past it are grey,
 * as steps that could be redone. Activating a row hands its row number to Jump; because the start
 * is row 0, that number is a count of steps.
 */
#include "editor/undo_history_list.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "editor/set_history.h"
#include "lang/edit_texts.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

// A text in the window's language, falling back to the English text wherever Pick has none for it.
QString T(int language, EditMsg id) {
    return Q(Pick(language, id).value_or(EditText(id).en));
}

}  // namespace

UndoHistoryList::UndoHistoryList(const SetHistory& history, const std::uint8_t& language,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      language_(language),
      list_(new QListWidget(this)),
      hint_(new QLabel(this)) {
    setObjectName(QStringLiteral("UndoHistoryList"));
    list_->setObjectName(QStringLiteral("ListUndoHistory"));
    hint_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(hint_);
    resize(360, 420);
    // A click only chooses a row; going there takes a double-click or Enter, as a list does.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (Jump) Jump(list_->row(item));
    });
    connect(&history_, &SetHistory::Changed, this, &UndoHistoryList::Refresh);
    LanguageChanged();
}

void UndoHistoryList::LanguageChanged() {
    setWindowTitle(T(language_, EditMsg::HistoryTitle));
    hint_->setText(T(language_, EditMsg::HistoryHint));
    Refresh();
}

void UndoHistoryList::Refresh() {
    // Clearing and re-adding the items gives every row its default font and colour, so a row
    // greyed by an earlier refresh is not left grey.
    list_->clear();
    list_->addItem(T(language_, EditMsg::HistoryStart));
    for (int i = 0; i < history_.Steps(); ++i)
        list_->addItem(Said(language_, history_.StepAt(i).value_or(Msg::ChangeEdit)));
    // The row the set stands after, in bold; the steps after it could be redone.
    const int current = history_.Index();
    // For example, an index of 2 with four steps makes row 2 bold and greys rows 3 and 4.
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        QFont font = item->font();
        font.setBold(row == current);
        item->setFont(font);
        if (row > current) item->setForeground(Qt::gray);
    }
    list_->setCurrentRow(current);
}

}  // namespace fenrola
