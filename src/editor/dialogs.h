#pragma once
// The window's modal conversations, behind an interface so that tests answer them directly.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace fenrola {

class Dialogs {
  public:
    enum class Answer { Yes, No, Cancel };
    virtual ~Dialogs() = default;
    // A message with an OK button.
    virtual void Message(const QString& text) = 0;
    // A question with Yes, No and Cancel.
    virtual Answer Question(const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString& text) { return Question(text) == Answer::Yes; }
    // The file to open or to save as, starting from a preset name; empty when cancelled.
    virtual QString OpenFileName(const QString& preset) = 0;
    virtual QString SaveFileName(const QString& preset) = 0;
    // A ride log to open, starting in a folder; empty when cancelled. The name filters come in
    // the window's language.
    virtual QString OpenLogName(const QString& folder, const QStringList& filters) = 0;
    // A text file to save (a comparison); empty when cancelled.
    virtual QString SaveTextName(const QString& preset, const QStringList& filters) = 0;
    // A number asked for under a title, starting from a preset, with so many decimals; none
    // when cancelled.
    virtual std::optional<double> Number(const QString& title, const QString& text, double preset,
                                         int decimals) = 0;
};

// The real message boxes.
class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void Message(const QString& text) override;
    Answer Question(const QString& text) override;
    bool Confirm(const QString& text) override;
    QString OpenFileName(const QString& preset) override;
    QString SaveFileName(const QString& preset) override;
    QString OpenLogName(const QString& folder, const QStringList& filters) override;
    QString SaveTextName(const QString& preset, const QStringList& filters) override;
    std::optional<double> Number(const QString& title, const QString& text, double preset,
                                 int decimals) override;

  private:
    QWidget* parent_;
};

// Records messages and gives prepared answers; for tests.
class RecordingDialogs : public Dialogs {
  public:
    QStringList messages;
    QStringList questions;
    QStringList file_presets;
    Answer answer = Answer::Yes;
    QString file_answer;       // the file chosen in the next file dialog; empty cancels
    QStringList file_answers;  // when not empty, the next file dialogs take these in turn
    // Runs while a message is open, as the event loop of a modal box would.
    std::function<void()> while_open;
    void Message(const QString& text) override {
        messages << text;
        if (while_open) while_open();
    }
    // Runs while a question is open.
    std::function<void()> while_asked;
    Answer Question(const QString& text) override {
        questions << text;
        if (while_asked) while_asked();
        return answer;
    }
    QString OpenFileName(const QString& preset) override {
        file_presets << preset;
        return file_answers.isEmpty() ? file_answer : file_answers.takeFirst();
    }
    QString SaveFileName(const QString& preset) override {
        file_presets << preset;
        return file_answer;
    }
    QStringList file_filters;  // the name filters of the last log or text dialog
    QString log_answer;        // the log chosen in the next log dialog; empty cancels
    QString OpenLogName(const QString& folder, const QStringList& filters) override {
        file_presets << folder;
        file_filters = filters;
        return log_answer;
    }
    QString text_answer;  // the text file chosen in the next save dialog; empty cancels
    QString SaveTextName(const QString& preset, const QStringList& filters) override {
        file_presets << preset;
        file_filters = filters;
        return text_answer;
    }
    QStringList number_questions;
    std::vector<double> number_presets;   // the values offered
    std::optional<double> number_answer;  // the next number asked for; none cancels
    std::optional<double> Number(const QString&, const QString& text, double preset, int) override {
        number_questions << text;
        number_presets.push_back(preset);
        return number_answer;
    }
};

}  // namespace fenrola
