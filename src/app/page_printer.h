#pragma once
// File > Print and its button: the page on show as the window draws it, on the printer or into a
// PDF file, with the date and time of printing in the message line.

#include <QObject>
#include <QString>
#include <functional>

#include "app/window_part.h"

class QMainWindow;

namespace fenrola {

class Editor;
class WindowLayout;

class PagePrinter : public QObject {
  public:
    // pdf_path set: the page goes into that file instead of the printer.
    PagePrinter(PartContext context, QMainWindow& window, WindowLayout& layout, Editor& editor,
                QString pdf_path);

    // Connects File > Print and the tool bar's print button.
    void AddItems();
    void SpeedButtonPrintClick();

    // Set by the window: the message line now shows the print's line, kept as long as a result.
    std::function<void()> MessageShown;

    // Where the last print went when it went to a file.
    const QString& LastPrint() const { return last_print_; }

  private:
    PartContext context_;
    QMainWindow& window_;
    WindowLayout& layout_;
    Editor& editor_;
    QString pdf_path_;
    QString last_print_;
};

}  // namespace fenrola
