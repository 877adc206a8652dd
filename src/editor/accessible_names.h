#pragma once
// The names and descriptions a screen reader speaks for the editor's controls, in the window's
// language: a number field by its captions or, in a curve or map, by the table, the point or the
// row and column with its speed ("TP Map 14, TP 40 %, 6000 rpm"); its arrows and the column spin
// buttons by what they step; a field's description gives its range and step, and in a table the
// keys that move and change. Controls without text (icon buttons, the type list) are called by
// their tool tips, and a map tab without a caption by its map.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "model/parameter_image.h"

class QWidget;

namespace fenrola {

class FieldTables;
class GridControls;
class UpDown;
struct ParameterDef;

// A field's captions for its name (object names of labels or group boxes) and its point in a run,
// kept as properties of its edit box by the page builder.
inline constexpr char kCaptionsProperty[] = "accessibleCaptions";
inline constexpr char kPointProperty[] = "accessiblePoint";

// Names the buttons Qt puts inside its own controls and leaves unnamed, in a language: a text
// box's clear button after the box, a table's corner button that selects everything, and the menu
// bar's button for the menus that find no room.
void NameInnerButtons(QWidget* window, int language);

class AccessibleNames {
  public:
    AccessibleNames(QWidget* form, const GridControls& grids, const FieldTables& tables);

    // Names the fields and arrows for the speeds of this image in a language (0..2; any other
    // index speaks English); with `texts`, after the window's captions and hints changed, also
    // the descriptions and the controls named by captions and tool tips. Only what changed is
    // set again.
    void Refresh(const ParameterImage& image, int language, bool texts);

  private:
    struct Field {
        const ParameterDef* def;
        int element;
        UpDown* up_down;
    };
    QString NameOf(const Field& field, const ParameterImage& image) const;
    QString CaptionText(const QString& name) const;
    QString Text(int id) const;
    void NameButtons();

    QWidget* form_;
    const GridControls& grids_;
    const FieldTables& tables_;
    std::vector<Field> fields_;
    int language_ = -1;
    // The speed axes the names were made for: only they and the language change a name.
    std::vector<std::uint8_t> speeds_;
    mutable QHash<QString, QPointer<QWidget>> captions_;  // caption widgets by name
};

}  // namespace fenrola
