/*
 * Lists the changes by comparing the history's clean set with the editor's image, rebuilt on each
 * history change or language switch. places_ is kept in step with the list's rows, so activating a
 * row can send the editor to that value's field. Refresh rebuilds both from scratch, and Go acts
 * only on rows whose place names a parameter.
 */
#include "editor/changes_list.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "editor/editor.h"
#include "editor/language.h"
#include "lang/reference_texts.h"
#include "link/qt_text.h"
#include "model/set_compare.h"
#include "model/type_settings_words.h"

namespace fenrola {

namespace {

// A text in the window's language, falling back to its English form when Pick has none.
QString T(int language, ReferenceMsg id) {
    return Q(Pick(language, id).value_or(ReferenceText(id).en));
}

}  // namespace

ChangesList::ChangesList(Editor& editor, const ParameterImage& image, const std::uint8_t& language,
                         QWidget* parent)
    : QWidget(parent, Qt::Window),
      editor_(editor),
      image_(image),
      language_(language),
      list_(new QListWidget(this)),
      hint_(new QLabel(this)) {
    setObjectName(QStringLiteral("ChangesList"));
    list_->setObjectName(QStringLiteral("ListChanges"));
    hint_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(hint_);
    resize(420, 420);
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Go(list_->row(item)); });
    // Every edit, undo, read, open or save ends in the history.
    connect(&editor_.History(), &SetHistory::Changed, this, &ChangesList::Refresh);
    // Sets the title and hint and fills the list once, so the window has rows before any history
    // signal arrives.
    LanguageChanged();
}

void ChangesList::LanguageChanged() {
    setWindowTitle(T(language_, ReferenceMsg::ChangesTitle));
    hint_->setText(T(language_, ReferenceMsg::ChangesHint));
    Refresh();
}

void ChangesList::Refresh() {
    const int language = language_;
    const QLocale locale = LanguageLocale(language);
    const SetComparison comparison = CompareSets(editor_.History().Clean(), image_);
    list_->clear();
    places_.clear();
    // Every row is added through add, so entry i of places_ always belongs to list row i.
    const auto add = [&](const QString& name, int then, int now, Place place) {
        list_->addItem(T(language, ReferenceMsg::ChangesLine)
                           .arg(name, locale.toString(then), locale.toString(now)));
        places_.push_back(place);
    };
    for (const ParameterDifference& d : comparison.parameters) {
        // A map cell by its map, row and speed; anything else by its field's captions.
        const bool cell = d.grid != Grid::None && GridRows(d.grid) > 1;
        const QString name = cell ? QString::fromStdString(CellNameOf(comparison, d, language))
                                  : editor_.FieldName(*d.def, d.element);
        add(name, d.a, d.b, {d.def, d.element});
    }
    // Type settings have no field to go to, so their place is empty.
    for (const TypeSettingDifference& t : comparison.type_settings)
        add(QString::fromStdString(TypeSettingName(language, t.image_index)), t.a, t.b, {});
    if (list_->count() == 0) {
        list_->addItem(T(language, ReferenceMsg::ChangesNone));
        // The 'none' row is enabled but not selectable, and its empty place keeps Go from acting
        // on it.
        list_->item(0)->setFlags(Qt::ItemIsEnabled);
        places_.push_back({});
    }
}

void ChangesList::Go(int row) {
    if (row < 0 || row >= static_cast<int>(places_.size())) return;
    const Place& place = places_[static_cast<std::size_t>(row)];
    // Rows without a parameter (type settings, the 'none' row) are ignored.
    if (!place.def) return;
    // Brings the parent's top-level window forward before the editor moves to the field.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        window->activateWindow();
    editor_.GoTo(*place.def, place.element);
}

}  // namespace fenrola
