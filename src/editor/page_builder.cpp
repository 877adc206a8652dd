#include "editor/page_builder.h"

#include "editor/accessible_names.h"
#include "editor/spin_button.h"
#include "editor/up_down.h"

namespace fenrola {

namespace {
template <typename T>
T* Place(QWidget* parent, const QString& name, QRect r) {
    T* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}
}  // namespace

QLabel* PageBuilder::Label(const QString& name, QRect r, const QString& text) {
    QLabel* l = Place<QLabel>(parent_, name, r);
    l->setText(text);
    return l;
}

QGroupBox* PageBuilder::Group(const QString& name, QRect r, const QString& title) {
    QGroupBox* g = Place<QGroupBox>(parent_, name, r);
    g->setTitle(title);
    return g;
}

QCheckBox* PageBuilder::Check(const QString& name, QRect r, const QString& text) {
    QCheckBox* c = Place<QCheckBox>(parent_, name, r);
    c->setText(text);
    return c;
}

QPushButton* PageBuilder::Button(const QString& name, QRect r, const QString& text) {
    QPushButton* b = Place<QPushButton>(parent_, name, r);
    b->setText(text);
    return b;
}

SpinButton* PageBuilder::Spin(const QString& name, QRect r) {
    return Place<SpinButton>(parent_, name, r);
}

QString PageBuilder::EditNameOf(const QString& up_down_name) {
    QString name = up_down_name;
    return name.replace(QStringLiteral("UpDown"), QStringLiteral("Edit"));
}

UpDown* PageBuilder::Number(const QString& up_down_name, QRect r) {
    QLineEdit* edit = Place<QLineEdit>(parent_, EditNameOf(up_down_name), r);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpDown* ud =
        Place<UpDown>(parent_, up_down_name, QRect(r.right() + 1, r.top(), 16, r.height()));
    ud->SetAssociate(edit);
    return ud;
}

UpDown* PageBuilder::LabelledNumber(const QString& label_name, const QString& caption, QRect label,
                                    const QString& up_down_name, QRect edit) {
    QLabel* l = Label(label_name, label, caption);
    UpDown* ud = Number(up_down_name, edit);
    l->setBuddy(ud->Associate());
    NameBy(ud, {label_name});
    return ud;
}

void PageBuilder::NameBy(UpDown* field, const QStringList& captions, int point) {
    QLineEdit* edit = field->Associate();
    if (edit == nullptr) return;
    edit->setProperty(kCaptionsProperty, captions);
    edit->setProperty(kPointProperty, point);
}

}  // namespace fenrola
