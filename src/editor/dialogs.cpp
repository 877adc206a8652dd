/*
 * Puts the Dialogs interface on Qt's standard boxes. Each message, question and number box is
 * modal over the widget the object was made with, and BoxTitle gives its title. Each file chooser
 * builds a QFileDialog, runs it with exec and returns the first selected file. When the box is
 * cancelled or selects nothing it returns an empty string, which callers take as cancel.
 */
#include "editor/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace fenrola {

namespace {
// The program's name over its message boxes.
QString BoxTitle() {
    return QStringLiteral("Fenrola 04");
}
}  // namespace

void QtDialogs::Message(const QString& text) {
    QMessageBox::information(parent_, BoxTitle(), text);
}

// Yes and No pass straight through. Any other result of the box, the Cancel button included, comes
// back as Cancel.
Dialogs::Answer QtDialogs::Question(const QString& text) {
    const auto b = QMessageBox::question(parent_, BoxTitle(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (b == QMessageBox::Yes) return Answer::Yes;
    if (b == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

// Overrides the base Confirm, which would go through Question and so show a Cancel button too.
// Here only Yes and No are offered, and anything but Yes is false.
bool QtDialogs::Confirm(const QString& text) {
    return QMessageBox::question(parent_, BoxTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString QtDialogs::OpenFileName(const QString& preset) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The suffix is added only when the chosen name has none. With ExistingFile the box accepts
    // only a file that already exists.
    dialog.setDefaultSuffix(QStringLiteral("ign"));
    dialog.setNameFilters(
        {QStringLiteral("Ignition Parametrs(*.ign)"), QStringLiteral("All Files (*.*)")});
    // An empty preset leaves the box where it opens by itself.
    if (!preset.isEmpty()) dialog.selectFile(preset);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

QString QtDialogs::SaveFileName(const QString& preset) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ign"));
    dialog.setNameFilters({QStringLiteral("Ignition Parametrs(*.ign)")});
    dialog.selectNameFilter(QStringLiteral("Ignition Parametrs(*.ign)"));
    if (!preset.isEmpty()) dialog.selectFile(preset);
    // The dialog asks before overwriting an existing file.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

// Unlike the set dialogs this one takes no preset name: it starts in the given folder and shows
// the caller's filters.
QString QtDialogs::OpenLogName(const QString& folder, const QStringList& filters) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setDirectory(folder);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

QString QtDialogs::SaveTextName(const QString& preset, const QStringList& filters) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A typed name without a suffix is saved as a txt file.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters(filters);
    if (!preset.isEmpty()) dialog.selectFile(preset);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

std::optional<double> QtDialogs::Number(const QString& title, const QString& text, double preset,
                                        int decimals) {
    bool ok = false;
    // The typed value is bounded to plus or minus a million. On cancel ok stays false and the
    // returned value is dropped.
    const double value =
        QInputDialog::getDouble(parent_, title, text, preset, -1e6, 1e6, decimals, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace fenrola
