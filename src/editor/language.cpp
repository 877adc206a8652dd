/*
 * Puts a language's texts onto the window by object name. TextApplier holds the form and the
 * language index. Each of its methods walks one text table, picks that language's text, sets it on
 * the matching action, menu, tab or control, and collects each name it cannot place.
 * ApplyLanguageTexts runs the language tables, then the language check marks and the common texts,
 * and logs and returns the names that were missed. UseQtTranslation swaps a single installed
 * QTranslator for Qt's own texts.
 */
#include "editor/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QTabWidget>
#include <QTranslator>
#include <memory>

#include "editor/hints.h"
#include "editor/log.h"
#include "lang/ui_texts.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

QString Name(const UiText& row) {
    return QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size()));
}

// Applies the tables of one language to a window, noting every name it cannot place.
class TextApplier {
  public:
    TextApplier(QWidget* form, int language) : form_(form), language_(language) {}

    void Title() {
        // The title changes only when the table has a caption for this language.
        if (const auto text = Pick(language_, WindowCaption())) form_->setWindowTitle(Q(*text));
    }

    void Pages() {
        auto* tabs = form_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        // Without the tab widget, every page caption is also reported as missing.
        if (!tabs) missing_ << QStringLiteral("PageControl1");
        for (const UiText& row : PageCaptions()) {
            const int index = tabs ? PageIndex(*tabs, Name(row)) : -1;
            if (index < 0) {
                missing_ << Name(row);
            } else {
                tabs->setTabText(index, Q(*Pick(language_, row.text)));
            }
        }
    }

    void MenuCaptionsOf(std::span<const UiText> rows) {
        for (const UiText& row : rows) {
            QAction* action = FindAction(Name(row));
            if (!action) {
                missing_ << Name(row);
                continue;
            }
            action->setText(Q(*Pick(language_, row.text)));
        }
    }

    void ControlCaptionsOf(std::span<const UiText> rows) {
        for (const UiText& row : rows) {
            QWidget* control = form_->findChild<QWidget*>(Name(row));
            // A control of a kind SetCaption does not handle counts as missing, just like an
            // absent one.
            if (!control || !SetCaption(control, Q(*Pick(language_, row.text))))
                missing_ << Name(row);
        }
    }

    void ControlHintsOf(std::span<const UiText> rows) {
        for (const UiText& row : rows) {
            QWidget* control = form_->findChild<QWidget*>(Name(row));
            if (control) {
                // SetHint splits the text at its bar into tool tip and status tip.
                SetHint(control, Q(*Pick(language_, row.text)));
            } else {
                missing_ << Name(row);
            }
        }
    }

    void MenuHintsOf(std::span<const UiText> rows) {
        for (const UiText& row : rows) {
            QAction* action = FindAction(Name(row));
            if (action) {
                SetHint(action, Q(*Pick(language_, row.text)));
            } else {
                missing_ << Name(row);
            }
        }
    }

    void LanguageChecks() {
        for (int index = 0; index < static_cast<int>(kLanguageMenuItems.size()); ++index) {
            const QString name = Q(kLanguageMenuItems[index]);
            if (QAction* action = FindAction(name)) {
                // Exactly the item whose index equals the language is checked; the others are
                // unchecked.
                action->setChecked(index == language_);
            } else {
                missing_ << name;
            }
        }
    }

    QStringList Missing() {
        // The same name can be missed by several tables; it is reported once.
        missing_.removeDuplicates();
        return missing_;
    }

  private:
    static int PageIndex(const QTabWidget& tabs, const QString& name) {
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.widget(i)->objectName() == name) return i;
        return -1;
    }

    // A menu answers through its menu action, which the window names like the menu.
    QAction* FindAction(const QString& name) const {
        // A QAction of that name takes precedence over a menu of the same name.
        if (auto* action = form_->findChild<QAction*>(name)) return action;
        if (auto* menu = form_->findChild<QMenu*>(name)) return menu->menuAction();
        return nullptr;
    }

    static bool SetCaption(QWidget* control, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            group->setTitle(text);
        } else {
            return false;
        }
        return true;
    }

    QWidget* form_;
    int language_;
    QStringList missing_;
};

}  // namespace

QStringList ApplyLanguageTexts(QWidget* form, int language) {
    // A null form, or a language with no window caption, changes nothing and returns an empty
    // list.
    if (!form || !Pick(language, WindowCaption())) return {};
    TextApplier apply(form, language);
    // The language's own routine.
    apply.Title();
    apply.Pages();
    apply.MenuCaptionsOf(MenuCaptions());
    apply.ControlCaptionsOf(ControlCaptions());
    apply.ControlHintsOf(ControlHints());
    apply.MenuHintsOf(MenuHints());
    // The common routine.
    apply.LanguageChecks();
    // Common texts come last, so a name in both a language table and the common table ends with
    // the common text.
    apply.ControlCaptionsOf(CommonTexts());
    QStringList missing = apply.Missing();
    // A text table naming a control the window lacks: the control keeps its old caption.
    if (!missing.isEmpty()) qCWarning(lcEditor) << "no control for the texts of" << missing;
    return missing;
}

bool UseQtTranslation(int language) {
    // The static holder keeps the one translator this function installed, so the next call can
    // remove it.
    static std::unique_ptr<QTranslator> installed;
    // An index outside 0..2 returns false and leaves the previous translator in place.
    if (language < 0 || language > 2) return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // For English the old translator has already been removed, so Qt falls back to its built-in
    // English.
    if (language == kEnglish) return true;
    auto translator = std::make_unique<QTranslator>();
    const QLatin1String name(language == kCzech ? "qtbase_cs" : "qtbase_de");
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCDebug(lcEditor, "Qt's own texts stay English: no %s in %s", name.data(),
                qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        // The previous translator is already gone, so a failed load also leaves Qt in English.
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // The holder takes ownership only after installation, and keeps the translator alive while Qt
    // uses it.
    installed = std::move(translator);
    return true;
}

}  // namespace fenrola
