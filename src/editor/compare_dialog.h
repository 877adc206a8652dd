#pragma once
// The differences between two parameter sets as the technician reads them: every differing
// parameter by its file key, its page and place, both values in the units the editor shows, a
// coloured grid of the differences for each map or curve, type settings by name and place, a
// note for a set whose type settings are not its type's, and the list saved as text.

#include <QDialog>
#include <QString>

#include "model/set_compare.h"

class QLabel;
class QTableWidget;

namespace fenrola {

class Dialogs;

class CompareDialog : public QDialog {
    Q_OBJECT
  public:
    CompareDialog(int language, SetComparison comparison, QString a_name, QString b_name,
                  Dialogs& dialogs, QWidget* parent = nullptr);

    const SetComparison& Comparison() const { return comparison_; }
    // A line above the summary: what was read, when and where.
    void SetNote(const QString& note);
    // The list as saved: the same text the command line prints.
    QString Text() const;
    // Asks for a file and writes the text whole or not at all; false when not written.
    bool SaveAsText();
    // Where the last save went.
    const QString& SavedTo() const { return saved_to_; }

  private:
    QTableWidget* MakeList();
    QLabel* MakeOffTypeNote();
    QTableWidget* MakeGrid(Grid grid);

    int language_;
    SetComparison comparison_;
    QString a_name_, b_name_;
    Dialogs& dialogs_;
    QString saved_to_;
};

}  // namespace fenrola
