/*
 * A modal dialog that shows the note from the last sheet in a plain text editor and returns what
 * the user leaves there. Print accepts and Cancel rejects. The caller reads Note() after an
 * accepted exec.
 */
#include "editor/sheet_note_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/messages.h"
#include "link/qt_text.h"

namespace fenrola {

SheetNoteDialog::SheetNoteDialog(int language, const QString& note, QWidget* parent)
    : QDialog(parent), edit_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("SheetNoteDialog"));
    setWindowTitle(Said(language, Msg::SheetTitle));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(Said(language, Msg::SheetNotePrompt), this);
    // The prompt is the editor's buddy, so the prompt's mnemonic moves the focus into the note.
    prompt->setBuddy(edit_);
    layout->addWidget(prompt);
    edit_->setObjectName(QStringLiteral("EditSheetNote"));
    edit_->setPlainText(note);
    // Tab leaves the note for the buttons instead of being typed into it.
    edit_->setTabChangesFocus(true);
    edit_->setMinimumSize(420, 140);
    layout->addWidget(edit_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print =
        buttons->addButton(Said(language, Msg::SheetPrint), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("ButtonSheetPrint"));
    // Print is the default button.
    print->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(Said(language, Msg::SheetCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonSheetCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

// Returns the text exactly as typed, untrimmed. Whether a note is blank is left to the sheet
// writers.
QString SheetNoteDialog::Note() const {
    return edit_->toPlainText();
}

}  // namespace fenrola
