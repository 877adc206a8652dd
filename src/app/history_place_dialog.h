#pragma once
// The dialog that names the history's server: the address kept as the window's setting, a test of
// it on a thread of its own, and whether FENROLA04_DATABASE wins over it. An empty address is the
// local file; one that names no server is refused with its reason and the dialog stays open.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fenrola {

class HistoryPlaceDialog : public QDialog {
    Q_OBJECT
  public:
    // `address` the setting as kept; `variable` FENROLA04_DATABASE (empty: not set); `folder` the
    // local file's folder.
    HistoryPlaceDialog(int language, const QString& address, const QString& variable,
                       const QString& folder, QWidget* parent = nullptr);
    ~HistoryPlaceDialog() override;

    // The address typed, without blanks around it.
    QString Address() const;
    // A test runs: its answer has not come yet.
    bool Testing() const { return testing_; }

    // Closes only for an address that names a server, or an empty one.
    void accept() override;

    // What a test of `address` says, naming the server and never a password. It waits for the
    // server at most HistoryStore's connect timeout: never on the window's thread.
    static QString TestText(int language, const QString& address, const QString& folder);

  signals:
    // A test's answer is shown.
    void Tested();

  private:
    void Test();

    int language_;
    QString folder_;
    QLineEdit* address_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* test_result_ = nullptr;
    QLabel* error_ = nullptr;
    bool testing_ = false;
};

}  // namespace fenrola
