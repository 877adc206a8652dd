#pragma once
// The small dialog that takes the parameter sheet's note (customer, bike, what was changed) before
// the print dialog chooses where the sheet goes.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace fenrola {

class SheetNoteDialog : public QDialog {
    Q_OBJECT
  public:
    // Offers `note`, the one typed for the last sheet, to keep or change.
    SheetNoteDialog(int language, const QString& note, QWidget* parent = nullptr);

    QString Note() const;

  private:
    QPlainTextEdit* edit_;
};

}  // namespace fenrola
