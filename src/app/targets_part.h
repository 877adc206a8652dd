#pragma once
// Tools > Target lambda: the window of the set's target lambdas, opened once and kept in step
// with the window's language and the controller's fuel.

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/window_part.h"
#include "editor/target_window.h"

class QMainWindow;

namespace fenrola {

class Editor;
struct ParameterImage;

class TargetsPart : public QObject {
  public:
    TargetsPart(PartContext context, const ParameterImage& image, Editor& editor);

    // On the Tools menu.
    void AddItems(QMainWindow& window);
    void MenuTargetsClick();
    // Null until first opened and after it is closed.
    TargetWindow* Window() const { return window_; }
    void LanguageChanged();
    // The fuel's stoichiometric ratio changed.
    void StoichChanged();

    // The fuel's stoichiometric ratio, from the controller's settings.
    std::function<double()> Stoich;

  private:
    PartContext context_;
    const ParameterImage& image_;
    Editor& editor_;
    QPointer<TargetWindow> window_;
};

}  // namespace fenrola
