#include "app/targets_part.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "editor/editor.h"
#include "graphs/target_graph.h"

namespace fenrola {

TargetsPart::TargetsPart(PartContext context, const ParameterImage& image, Editor& editor)
    : QObject(context.window), context_(std::move(context)), image_(image), editor_(editor) {}

// Connects this part's slots: not an act to call on a const part.
// NOLINTNEXTLINE(readability-make-member-function-const)
void TargetsPart::AddItems(QMainWindow& window) {
    auto* tools = window.findChild<QMenu*>(QStringLiteral("MenuTools"));
    if (!tools) return;
    connect(AddMenuItem(*tools, "MenuTargets"), &QAction::triggered, this,
            &TargetsPart::MenuTargetsClick);
}

void TargetsPart::MenuTargetsClick() {
    if (!window_) {
        window_ = new TargetWindow(editor_, image_, *context_.language, *context_.dialogs,
                                   context_.window);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->ShowStatus = context_.show_result;
        auto* graph = new TargetGraph;
        window_->Refreshed = [this, graph] {
            graph->Show(image_, window_->Map(), editor_.Targets().Of(window_->Map()),
                        window_->Scale());
        };
        window_->AddView(graph);
        StoichChanged();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TargetsPart::LanguageChanged() {
    if (window_) window_->LanguageChanged();
}

void TargetsPart::StoichChanged() {
    if (window_ && Stoich) window_->SetStoich(Stoich());
}

}  // namespace fenrola
