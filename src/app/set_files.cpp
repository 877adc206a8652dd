#include "app/set_files.h"

#include <QAbstractButton>
#include <QAction>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/parameter_file.h"
#include "model/safe_file.h"
#include "model/target_file.h"
#include "model/validate.h"
#include "session/session.h"

namespace fenrola {

namespace {

std::filesystem::path PathOf(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// The status bar's line naming the keys a file did not give, saying whether it was cut short or
// only lacks them; empty for a file with every key.
QString MissingKeysLine(int language, const ParameterFileResult& result) {
    const std::vector<std::string_view>& keys = result.missing_keys;
    if (keys.empty()) return {};
    const auto text = Pick(language, result.ended_early ? Msg::FileEndedEarly : Msg::FileLacksKeys);
    if (!text) return {};
    std::string line(*text);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) line += ", ";
        line += keys[i];
    }
    return Q(line);
}

}  // namespace

SetFiles::SetFiles(PartContext context, Session& session, ParameterImage& image, Editor& editor,
                   WorkshopHistory& history)
    : QObject(context.window),
      context_(std::move(context)),
      session_(session),
      image_(image),
      editor_(editor),
      history_(history) {}

// Connects this part's slots: not an act to call on a const part.
// NOLINTNEXTLINE(readability-make-member-function-const)
void SetFiles::AddItems() {
    struct Command {
        const char* action;
        const char* button;
        void (SetFiles::*handler)();
    };
    const Command commands[] = {{"MenuOpen", "SpeedButton5", &SetFiles::MenuOpenClick},
                                {"MenuSave", "SpeedButton7", &SetFiles::MenuSaveClick}};
    for (const Command& c : commands) {
        if (auto* a = context_.window->findChild<QAction*>(QLatin1String(c.action)))
            connect(a, &QAction::triggered, this, c.handler);
        if (auto* b = context_.window->findChild<QAbstractButton*>(QLatin1String(c.button)))
            connect(b, &QAbstractButton::clicked, this, c.handler);
    }
}

void SetFiles::FileMessage(Msg text) {
    if (const auto t = Pick(context_.Language(), text)) context_.tell(Q(*t));
}

void SetFiles::MenuSaveClick() {
    const QString path = context_.dialogs->SaveFileName(last_file_);
    if (path.isEmpty()) return;
    // A failed save changes nothing: the set goes back to what it was and the editor keeps what
    // was typed, to be gathered by the next command.
    const ParameterImage before = image_;
    editor_.GatherControls();
    ValidateImage(image_);
    std::ostringstream text;
    WriteParameterFile(text, image_, session_.ExtMonitor());
    // Written whole or not at all into an existing folder, the targets beside: a failed save
    // leaves any earlier files as they were and says so.
    if (!WriteSetFiles(PathOf(path), text.str(), editor_.Targets())) {
        image_ = before;
        FileMessage(Msg::OpenFileError);
        return;
    }
    editor_.ShowImage();
    editor_.History().Record(Msg::ChangeEdit);
    editor_.History().MarkClean();
    FileChanged(path);
    last_file_ = path;
    history_.RecordFile(HistoryAction::Save, path, image_, editor_.Targets());
}

void SetFiles::MenuOpenClick() {
    const QString path = context_.dialogs->OpenFileName(last_file_);
    if (!path.isEmpty()) OpenFile(path);
    OpenEnded();
}

void SetFiles::OpenFile(const QString& path) {
    // The file's set replaces the editor's; what was typed is not taken over.
    editor_.History().RecordPending();
    std::error_code error;
    std::ifstream in;
    // A folder opens as a stream that reads nothing; it is no file to read.
    if (std::filesystem::is_regular_file(PathOf(path), error))
        in.open(PathOf(path), std::ios::binary);
    if (!in.is_open() || !in) {
        FileMessage(Msg::OpenFileError);
    } else {
        const ParameterFileResult result = ReadParameterFile(in, image_);
        if (!result.accepted) {
            FileMessage(Msg::FileVersionError);
        } else {
            if (result.ext_monitor) {
                session_.SetExtMonitor(*result.ext_monitor);
                ExtMonitorChanged();
            }
            ApplyTypeSettings(image_);
            // The targets come from their own file; a damaged one is said and left alone,
            // and the set opens with the defaults rather than with half of a file.
            const std::filesystem::path targets_path = TargetFilePath(PathOf(path));
            const TargetFileRead targets = ReadTargetFile(targets_path);
            editor_.Targets() = targets.targets;
            if (targets.state == TargetFileState::Damaged) {
                if (const auto t = Pick(context_.Language(), Msg::TargetsFileDamaged))
                    context_.tell(Q(*t).arg(Q(targets_path.string())));
            }
            editor_.AfterEdit();
            context_.show_result(MissingKeysLine(context_.Language(), result));
            editor_.History().Record(Msg::ChangeOpen);
            editor_.History().MarkClean();
            FileChanged(path);
            last_file_ = path;
            history_.RecordFile(HistoryAction::Open, path, image_, editor_.Targets());
        }
    }
    // A file refused half-way may have changed part of the set: that too can be undone.
    editor_.History().Record(Msg::ChangeOpen);
}

}  // namespace fenrola
