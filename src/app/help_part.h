#pragma once
// Help > Contents and About: the manual of the window's language in the desktop's viewer, and the
// About box with the build's date and the versions.

#include <QObject>
#include <QString>
#include <functional>

#include "app/window_part.h"

class QUrl;

namespace fenrola {

class HelpPart : public QObject {
  public:
    // open_url null: the desktop's default viewer.
    HelpPart(PartContext context, std::function<bool(const QUrl&)> open_url);

    // Connects the Help menu's items.
    void AddItems();
    void MenuContensClick();
    void MenuAboutClick();

    // The About text of a language: title, build date and time, version, closing lines.
    static QString AboutText(int language, const QString& build_date, const QString& build_time);
    // The manual of a language to open.
    static QString ManualPath(int language);

  private:
    PartContext context_;
    std::function<bool(const QUrl&)> open_url_;
};

}  // namespace fenrola
