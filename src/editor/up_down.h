#pragma once
// A pair of up/down arrows that steps the integer held in its associated edit box within a range.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <optional>

class QToolButton;

namespace fenrola {

// Up/down arrows buddied to an edit box; the box's text is the position.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);
    ~UpDown() override;

    // The edit box whose text this up-down reads and writes; the Up and Down arrow keys and
    // Page Up and Page Down in it step the value (a table that moves between its fields with the
    // arrow keys takes Up and Down before this). Null detaches.
    void SetAssociate(QLineEdit* edit);
    QLineEdit* Associate() const { return associate_; }
    // The up-down whose edit box this is, or null.
    static UpDown* OfEdit(const QLineEdit* edit);

    // A maximum below the minimum is taken as the minimum. The held position moves into the new
    // range; the edit text is left until the next write.
    void SetRange(int min, int max);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // Steps below 1 are taken as 1.
    void SetIncrement(int step);
    int Increment() const { return step_; }
    // Whether written values beyond ±999 carry the group separator; applies from the next write.
    void SetThousands(bool on) { thousands_ = on; }
    bool Thousands() const { return thousands_; }

    // The value the edit box holds now, held to the range; a text that is not a whole number gives
    // the last position. The result becomes the last position.
    int Position();
    // Holds the value to the range, keeps it and writes it into the edit box.
    void SetPosition(int value);
    // What Position() would give now, without keeping it.
    int Value() const;
    // One increment up (+1) or down (-1) from the value in the box, as an arrow does; emits
    // Clicked, also at a bound.
    void Step(int direction);
    // Sets a value as the user's own choice (an assistive tool setting the spin box's value):
    // held to the range, written, and Clicked is emitted as after an arrow.
    void Choose(int value);

    // The text SetPosition writes for a value, without range holding. The separator is the one
    // set for the window's language, else the default locale's QLocale().groupSeparator() at the
    // time of the call, between groups of three digits; Position() removes that same separator
    // (a space separator also as a plain space), so reading always takes back what was written.
    QString Format(int value) const;
    // Groups as the window's language does from now on; a value on show is written again in the
    // new grouping, a text being typed is left alone.
    void SetGroupSeparator(const QString& separator);
    QString GroupSeparator() const;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // After every step by an arrow or an arrow key, also when the value stood at its bound.
    void Clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceButtons();

    QPointer<QLineEdit> associate_;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int step_ = 1;
    int position_ = 0;
    bool thousands_ = true;
    std::optional<QString> separator_;  // unset: the default locale's
};

}  // namespace fenrola
