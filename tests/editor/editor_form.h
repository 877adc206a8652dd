#pragma once
// The editor's eight pages on a tab widget named as the window names them, and an editor bound to
// them over a set of the test's own: the editor's helpers tested without the window.

#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <vector>

#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/page_builder.h"
#include "lang/texts.h"
#include "model/bike_types.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola::testing {

// The pages alone, in the window's order and with its names.
inline std::unique_ptr<QWidget> BuildEditorPages() {
    auto form = std::make_unique<QWidget>();
    auto* tabs = new QTabWidget(form.get());
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->setGeometry(4, 48, 716, 566);
    std::vector<QWidget*> sheets;
    for (const char* name : {"TabSheet_Ign", "TabSheet_Tp14", "TabSheet_Tp23", "TabSheet_Iap",
                             "TabSheet_Gas", "TabSheet_Servo", "TabSheet5", "TabSheetLadeni"}) {
        auto* sheet = new QWidget(tabs);
        sheet->setObjectName(QLatin1String(name));
        tabs->addTab(sheet, QLatin1String(name));
        sheets.push_back(sheet);
    }
    BuildIgnitionPage(sheets[0]);
    for (const FuelMapDef& map : kFuelMapDefs)
        BuildMapPage(sheets[static_cast<std::size_t>(TabIndex(map.page))], map.id);
    BuildGasPage(sheets[4]);
    BuildServoPage(sheets[5]);
    BuildMiscPage(sheets[6]);
    BuildTuningPage(sheets[7]);
    return form;
}

// The pages with an editor on type 12's defaults, shown and recorded as the starting set.
struct EditorForm {
    EditorForm() {
        image[kBike] = 12;
        LoadDefaults(image);
        editor = new Editor(form.get(), {image, targets, live, point, language, dialogs});
        editor->ShowStatus = [this](const QString& text) { status = text; };
        editor->ShowImage();
        editor->History().Start();
    }
    QTabWidget* Pages() const {
        return form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    }

    ParameterImage image{};
    TargetSet targets = DefaultTargets();
    LiveValues live{};
    OperatingPoint point{};
    std::uint8_t language = kEnglish;
    RecordingDialogs dialogs;
    std::unique_ptr<QWidget> form = BuildEditorPages();
    Editor* editor = nullptr;  // owned by the form
    QString status;            // the last status bar line
};

}  // namespace fenrola::testing
