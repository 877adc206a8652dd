#pragma once
// Comparing parameter sets from the window: the editor's set with the unit's (read into a buffer
// of its own, the editor untouched), with a file, or two files with each other.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_part.h"
#include "model/parameter_image.h"
#include "model/set_compare.h"
#include "session/effects.h"

namespace fenrola {

class Editor;
class Session;

class SetComparer : public QObject {
    Q_OBJECT
  public:
    SetComparer(PartContext context, Session& session, ParameterImage& image, Editor& editor,
                QObject* parent = nullptr);
    ~SetComparer() override;

    // With the unit on the Device menu; with a file and two files on the File menu, before Exit.
    void AddItems();

    // Set by the window: whether a replay refuses the unit; the read's effects applied; the file
    // last opened or saved, preset in the file dialog; the port and its device, for the note.
    std::function<bool()> Refused;
    std::function<void(const SessionEffects&)> Apply;
    std::function<QString()> LastFile;
    std::function<QString()> PortText;

    // Told of every read for comparing that ended: the unit's set when it came whole and verified
    // (else null) and how the read ended.
    std::function<void(const ParameterImage* unit, std::optional<Msg> outcome)> UnitRead;

    // Reads the unit into a buffer of its own, the editor and its result line untouched; `ended`
    // gets the set when it came whole and verified (else null) and how the read ended. Returns
    // the read's number, which ReadNumber() gives while it runs.
    using ReadEnd = std::function<void(std::unique_ptr<ParameterImage> unit, std::optional<Msg>)>;
    int ReadUnit(ReadEnd ended);
    // A read into a buffer runs.
    bool Reading() const { return reading_; }
    int ReadNumber() const { return reading_ ? read_number_ : 0; }
    // A transfer started by hand replaces the read; its end is not told.
    void Drop() {
        reading_ = false;
        ended_ = nullptr;
    }
    // The set a verify error is explained against: the buffer while the read runs.
    const ParameterImage& VerifiedSet() const;
    // What a read for comparing leaves alone: the editor, its identity and its file name, and the
    // result line and gauge, which say how the editor's set stands with the unit.
    void Mask(SessionEffects& fx) const;
    // The read ended: told to whoever started it.
    void ReadEnded();

    void MenuCompareUnitClick();
    void MenuCompareFileClick();
    void MenuCompareFilesClick();

  private:
    std::optional<ParameterImage> Load(const QString& path);
    // The list when the unit's set came whole and verified, with when and where it was read;
    // otherwise the status bar says why.
    void CompareWithUnit(std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome);
    // The note says what was read, when and where; empty for files.
    void Show(const SetComparison& comparison, const QString& a, const QString& b,
              const QString& note = {});

    PartContext context_;
    Session& session_;
    ParameterImage& image_;
    Editor& editor_;
    std::unique_ptr<ParameterImage> buffer_;
    bool reading_ = false;
    int read_number_ = 0;
    ReadEnd ended_;
    QAction* MenuCompareUnit = nullptr;
    QAction* MenuCompareFile = nullptr;
    QAction* MenuCompareFiles = nullptr;
};

}  // namespace fenrola
