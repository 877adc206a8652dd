#pragma once
// View > Changes since read: every value in which the editor's set differs from the one last
// read, programmed, verified, opened or saved, by name ("TP Map 14, 40 %, 6,000 rpm: 100 → 121"),
// following each change; a double-click (or Enter) goes to the value's field.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "model/parameter_image.h"

class QLabel;
class QListWidget;

namespace fenrola {

class Editor;
struct ParameterDef;

class ChangesList : public QWidget {
    Q_OBJECT
  public:
    ChangesList(Editor& editor, const ParameterImage& image, const std::uint8_t& language,
                QWidget* parent = nullptr);

    // The rows as the set stands.
    void Refresh();
    void LanguageChanged();
    QListWidget* List() const { return list_; }

  private:
    struct Place {
        const ParameterDef* def = nullptr;  // none: nothing to go to
        int element = 0;
    };
    void Go(int row);

    Editor& editor_;
    const ParameterImage& image_;
    const std::uint8_t& language_;
    QListWidget* list_;
    QLabel* hint_;
    std::vector<Place> places_;  // by row
};

}  // namespace fenrola
