#pragma once
// The window's modal conversations, behind an interface so that tests answer them directly.

#include <QString>
#include <QStringList>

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
};

// The real message boxes.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void Message(const QString& text) override;
    Answer Question(const QString& text) override;

private:
    QWidget* parent_;
};

// Records messages and gives prepared answers; for tests.
class RecordingDialogs : public Dialogs {
public:
    QStringList messages;
    QStringList questions;
    Answer answer = Answer::Yes;
    void Message(const QString& text) override { messages << text; }
    Answer Question(const QString& text) override {
        questions << text;
        return answer;
    }
};

}  // namespace fenrola
