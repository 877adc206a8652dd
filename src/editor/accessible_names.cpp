/*
 * Sets the names and descriptions a screen reader speaks for the editor's controls. The
 * constructor collects each up-down field that has an edit box. Refresh builds each field's name
 * from the map, curve or captions it belongs to and from the image's speed axes, and sets names
 * again only when the language or those axes differ from the last call. Caption widgets are found
 * by object name once and cached. NameButtons runs on a change of language and names the column
 * spins, the table buttons, text-less buttons by their tool tips, and the buttons Qt puts inside
 * its own controls.
 */
#include "editor/accessible_names.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "editor/field_tables.h"
#include "editor/grid_controls.h"
#include "editor/spin_button.h"
#include "editor/up_down.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "model/map_edit.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

// The captions over the speeds and the values of the two curves.
struct CurveCaptions {
    // The curve these captions belong to; `speeds` and `values` are object names of labels that
    // CaptionText reads.
    Curve curve;
    const char* speeds;
    const char* values;
};
constexpr CurveCaptions kCurveCaptions[] = {
    {Curve::Advance, "Label1", "Label2"},
    {Curve::Servo, "LabelRpmPriv", "LabelNapPriv"},
};

// What a map's rows stand for, as the live display writes it.
QString LoadName(MapLoad load) {
    // Throttle load gives "TP"; every other load gives "IAP".
    return load == MapLoad::Throttle ? QStringLiteral("TP") : QStringLiteral("IAP");
}

// A null widget is skipped, and a name equal to the current one is not written again, so a refresh
// that computes the same name changes nothing.
void SetName(QWidget* w, const QString& name) {
    if (w != nullptr && w->accessibleName() != name) w->setAccessibleName(name);
}

void SetDescription(QWidget* w, const QString& description) {
    if (w != nullptr && w->accessibleDescription() != description)
        w->setAccessibleDescription(description);
}

}  // namespace

void NameInnerButtons(QWidget* window, int language) {
    // A message missing in the chosen language falls back to its English text.
    const auto text = [language](Msg id) {
        const auto t = Pick(language, id);
        return Q(t ? *t : *Pick(kEnglish, id));
    };
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        // Only tool buttons that are direct children of the edit count as its clear button; an
        // edit without one is skipped.
        const auto clear = edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        if (clear.isEmpty()) continue;
        // The field is called by its own accessible name, or by its placeholder text when that
        // name is empty.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QString field = iface ? iface->text(QAccessible::Name) : QString();
        if (field.isEmpty()) field = edit->placeholderText();
        // Only buttons without text are named.
        for (QToolButton* b : clear)
            if (b->text().isEmpty()) SetName(b, text(Msg::AccessClearField).arg(field));
    }
    for (QTableView* table : window->findChildren<QTableView*>()) {
        // The buttons directly under a table view are its corner button, which selects everything.
        for (QAbstractButton* corner :
             table->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            SetName(corner, text(Msg::AccessSelectAll));
    }
    // Qt gives the menu bar's overflow button this object name.
    for (QToolButton* more :
         window->findChildren<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        SetName(more, text(Msg::AccessMoreMenus));
}

// Walks every parameter definition and keeps one Field per element of each up-down control, found
// by ControlName(def, e). Up-downs that are missing or have no associated edit are left out, so
// Refresh and NameOf can use Associate() without checking it.
AccessibleNames::AccessibleNames(QWidget* form, const GridControls& grids,
                                 const FieldTables& tables)
    : form_(form), grids_(grids), tables_(tables) {
    for (const ParameterDef& def : Parameters()) {
        if (def.control != ControlKind::kUpDown) continue;
        for (int e = 0; e < def.count; ++e) {
            auto* up_down = form->findChild<UpDown*>(QString::fromStdString(ControlName(def, e)));
            if (up_down != nullptr && up_down->Associate() != nullptr)
                fields_.push_back({&def, e, up_down});
        }
    }
}

// Picks the message in language_, falling back to English for a message the language lacks.
QString AccessibleNames::Text(int id) const {
    const auto text = Pick(language_, static_cast<Msg>(id));
    return Q(text ? *text : *Pick(kEnglish, static_cast<Msg>(id)));
}

// Looks up a label, or else a group box, by object name, and returns its text or title without '&'
// mnemonic marks and with runs of white space collapsed, so "&Idle  speed" reads "Idle speed".
QString AccessibleNames::CaptionText(const QString& name) const {
    // Found once: searching the window's four thousand widgets for each field's caption made
    // every refresh cost milliseconds.
    auto found = captions_.find(name);
    if (found == captions_.end()) {
        QWidget* widget = form_->findChild<QLabel*>(name);
        if (!widget) widget = form_->findChild<QGroupBox*>(name);
        // A name that matched no widget is cached as null, so it is not searched again. A cached
        // widget that is destroyed leaves a null QPointer and an empty text.
        found = captions_.insert(name, widget);
    }
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(found->data())) {
        text = label->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(found->data())) {
        text = group->title();
    }
    return text.remove(QLatin1Char('&')).simplified();
}

// Chooses the name by what the field's grid is: a map cell, a map's speed row, a curve's speed or
// value row, and otherwise the captions stored on its edit box. Speeds are image bytes times 100,
// so a byte of 60 reads 6000.
QString AccessibleNames::NameOf(const Field& field, const ParameterImage& image) const {
    const Grid grid = field.def->grid;
    const int e = field.element;
    const auto title = [this](Msg id) { return Text(static_cast<int>(id)); };
    if (const auto map = MapOfGrid(grid)) {
        const FuelMapDef& m = MapDef(*map);
        // The cell's element index runs row by row: e / kMapColumns gives the row and e %
        // kMapColumns the column.
        const int row = e / kMapColumns, column = e % kMapColumns;
        return Text(static_cast<int>(Msg::AccessMapCell))
            .arg(title(m.title), LoadName(m.load))
            .arg(RowValue(*map, row))
            .arg(image[m.speed_axis + column] * 100);
    }
    // Points of a speed row are numbered from 1 in the spoken name.
    for (const FuelMapDef& m : kFuelMapDefs) {
        if (m.speeds == grid)
            return Text(static_cast<int>(Msg::AccessMapSpeed))
                .arg(title(m.title))
                .arg(e + 1)
                .arg(CaptionText(Q(m.speed_header)));
    }
    for (const CurveCaptions& captions : kCurveCaptions) {
        const CurveDef& c = CurveDefOf(captions.curve);
        if (c.speeds == grid)
            return Text(static_cast<int>(Msg::AccessCurveSpeed))
                .arg(title(c.title))
                .arg(e + 1)
                .arg(CaptionText(QLatin1String(captions.speeds)));
        if (c.values == grid)
            return Text(static_cast<int>(Msg::AccessCurveValue))
                .arg(title(c.title))
                .arg(e + 1)
                .arg(image[c.speed_axis + e] * 100)
                .arg(CaptionText(QLatin1String(captions.values)));
    }
    // Captions that are empty or missing are skipped, a point number above 0 is added, and the
    // parts are joined with ", ". A field with neither gets an empty name.
    const QLineEdit* edit = field.up_down->Associate();
    QStringList parts;
    for (const QString& caption : edit->property(kCaptionsProperty).toStringList()) {
        const QString text = CaptionText(caption);
        if (!text.isEmpty()) parts << text;
    }
    if (const int point = edit->property(kPointProperty).toInt(); point > 0)
        parts << title(Msg::PointAt).arg(point);
    return parts.join(QStringLiteral(", "));
}

// The spoken language is the requested one only when it has the range message; otherwise English.
// language_ starts at -1, so the first call always counts as a new language and sets descriptions
// too.
void AccessibleNames::Refresh(const ParameterImage& image, int language, bool texts) {
    const int spoken = Pick(language, Msg::AccessRange) ? language : static_cast<int>(kEnglish);
    const bool new_language = texts || spoken != language_;
    language_ = spoken;
    // A name reads the speed over its column or point: most refreshes (an undo, a block of
    // cells) leave the axes and so every name as it was.
    std::vector<std::uint8_t> speeds;
    // All map axes and then all curve axes are copied in a fixed order, so equal vectors mean
    // equal speeds everywhere a name reads them.
    for (const FuelMapDef& m : kFuelMapDefs)
        speeds.insert(speeds.end(), image.bytes.begin() + m.speed_axis,
                      image.bytes.begin() + m.speed_axis + kAxisLength);
    for (const CurveDef& c : kCurveDefs)
        speeds.insert(speeds.end(), image.bytes.begin() + c.speed_axis,
                      image.bytes.begin() + c.speed_axis + kAxisLength);
    const bool names_change = new_language || speeds != speeds_;
    speeds_ = std::move(speeds);
    // The table-keys hint is fetched once for all fields.
    const QString keys = Text(static_cast<int>(Msg::AccessTableKeys));
    if (names_change) {
        for (const Field& f : fields_) {
            QLineEdit* edit = f.up_down->Associate();
            const QString name = NameOf(f, image);
            SetName(edit, name);
            SetName(f.up_down, name);
            SetName(f.up_down->UpButton(), Text(static_cast<int>(Msg::AccessStepUp)).arg(name));
            SetName(f.up_down->DownButton(), Text(static_cast<int>(Msg::AccessStepDown)).arg(name));
            // Range and step do not depend on the speeds, so descriptions are set only after a
            // change of language or texts.
            if (!new_language) continue;
            QString description = Text(static_cast<int>(Msg::AccessRange))
                                      .arg(f.up_down->Minimum())
                                      .arg(f.up_down->Maximum())
                                      .arg(f.up_down->Increment());
            // Fields that sit in a table also get the keys that move and change in it.
            if (tables_.PlaceOf(edit)) description += QLatin1Char(' ') + keys;
            SetDescription(edit, description);
        }
    }
    if (new_language) NameButtons();
    // A map whose tab shows no caption (the other map's only mode) is still called by its map.
    if (auto* pages = form_->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        for (const FuelMapDef& m : kFuelMapDefs) {
            const int index = TabIndex(m.page);
            // A tab with visible text gets an empty accessible name, so its caption is spoken; a
            // blank tab is called by its map's title.
            const bool blank = pages->tabText(index).trimmed().isEmpty();
            const QString name = blank ? Text(static_cast<int>(m.title)) : QString();
            if (pages->tabBar()->accessibleTabName(index) != name)
                pages->tabBar()->setAccessibleTabName(index, name);
        }
    }
}

// Controls whose names change with the language only.
void AccessibleNames::NameButtons() {
    // The column spins of each map are named by the map's title and a column number counted from
    // 1; missing spins are skipped.
    for (const FuelMapDef& m : kFuelMapDefs) {
        const QString title = Text(static_cast<int>(m.title));
        const auto spins = grids_.ColumnSpins(m.cells);
        for (std::size_t c = 0; c < spins.size(); ++c) {
            if (spins[c] == nullptr) continue;
            const int column = static_cast<int>(c) + 1;
            SetName(spins[c], title + QStringLiteral(", ") + QString::number(column));
            SetName(spins[c]->UpButton(),
                    Text(static_cast<int>(Msg::AccessColumnUp)).arg(title).arg(column));
            SetName(spins[c]->DownButton(),
                    Text(static_cast<int>(Msg::AccessColumnDown)).arg(title).arg(column));
        }
    }
    // The - / + buttons and "All" boxes say which table they act on.
    for (const EditTable table : kEditTables) {
        const QString title = Text(static_cast<int>(TitleOf(table)));
        const TableButtons buttons = ButtonsOf(table);
        // Each table's minus, plus and All buttons are looked up by object name; a missing one is
        // skipped, and its text loses its '&' marks.
        for (const std::string_view name : {buttons.minus, buttons.plus, buttons.all}) {
            if (auto* b = form_->findChild<QAbstractButton*>(Q(name)))
                SetName(b, title + QStringLiteral(", ") + b->text().remove(QLatin1Char('&')));
        }
    }
    // Buttons that show only a picture, and the type list, by their tool tips.
    for (QAbstractButton* b : form_->findChildren<QAbstractButton*>()) {
        // Arrows inside an up-down or a spin button are skipped: they were named for the value
        // they step, and their tool tips would overwrite that.
        const QWidget* parent = b->parentWidget();
        if (qobject_cast<const UpDown*>(parent) || qobject_cast<const SpinButton*>(parent))
            continue;
        if (b->text().isEmpty() && !b->toolTip().isEmpty()) SetName(b, b->toolTip());
    }
    // Passes language_, which Refresh has already set to the spoken language.
    NameInnerButtons(form_, language_);
    // Combo boxes are named by their tool tip only when they have one.
    for (QComboBox* box : form_->findChildren<QComboBox*>()) {
        if (!box->toolTip().isEmpty()) SetName(box, box->toolTip());
    }
}

}  // namespace fenrola
