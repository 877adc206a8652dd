/*
 * Builds the dialog for the history's address: an address edit, labels about the local file,
 * passwords and the environment variable, a Test button with its answer, and OK and Cancel.
 * accept() and Test both parse the typed address with HistoryPlace::FromAddress. accept keeps the
 * dialog open and shows the parse error for as long as parsing fails. A test of a server address
 * runs TestText on a QThread; testing_ blocks a second test until the thread's finished signal
 * puts the answer in the label and emits Tested.
 */
#include "app/history_place_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "editor/screen_room.h"
#include "history/history_place.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

// Every explanatory label here takes this form: word-wrapped, with an object name for finding it.
QLabel* WrappedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

HistoryPlaceDialog::HistoryPlaceDialog(int language, const QString& address,
                                       const QString& variable, const QString& folder,
                                       QWidget* parent)
    : QDialog(parent), language_(language), folder_(folder) {
    setObjectName(QStringLiteral("HistoryPlaceDialog"));
    setWindowTitle(Said(language, Msg::HistoryDbTitle));

    auto* caption = new QLabel(Said(language, Msg::HistoryDbAddressLabel), this);
    caption->setObjectName(QStringLiteral("LabelHistoryAddress"));
    address_ = new QLineEdit(address, this);
    address_->setObjectName(QStringLiteral("EditHistoryAddress"));
    address_->setPlaceholderText(Said(language, Msg::HistoryDbPlaceholder));
    address_->setClearButtonEnabled(true);
    caption->setBuddy(address_);

    // Names the local file in the given folder, so the user sees where events go when the address
    // is empty.
    auto* local = WrappedLabel(
        Said(language, Msg::HistoryDbLocal).arg(HistoryPlace::InFolder(folder).Display()),
        "LabelHistoryLocal", this);
    auto* password =
        WrappedLabel(Said(language, Msg::HistoryDbPassword), "LabelHistoryPassword", this);
    // The address of the variable may be one that names no server: its password stays unseen.
    const HistoryPlace wins = HistoryPlace::FromAddress(variable, folder);
    // A variable that parses to a server shows that server's display form, otherwise its parse
    // error. The label is hidden when the variable is empty or only blanks.
    auto* variable_wins =
        WrappedLabel(Said(language, Msg::HistoryDbVariableWins)
                         .arg(QLatin1String(HistoryPlace::kVariable),
                              wins.OnServer() ? wins.server->Display() : wins.error),
                     "LabelHistoryVariable", this);
    variable_wins->setVisible(!variable.trimmed().isEmpty());

    test_ = new QPushButton(Said(language, Msg::HistoryDbTest), this);
    test_->setObjectName(QStringLiteral("ButtonHistoryTest"));
    // Not auto-default: the OK button stays the default, so Enter in the address edit presses OK,
    // not Test.
    test_->setAutoDefault(false);
    test_result_ = WrappedLabel(QString(), "LabelHistoryTest", this);
    test_result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_ = WrappedLabel(QString(), "LabelHistoryError", this);
    error_->setStyleSheet(QStringLiteral("color: #b00000"));
    error_->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(Said(language, Msg::HistoryDbOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonHistoryOk"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(Said(language, Msg::HistoryDbCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonHistoryCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &HistoryPlaceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HistoryPlaceDialog::reject);
    connect(test_, &QPushButton::clicked, this, &HistoryPlaceDialog::Test);
    // Editing the address hides a shown error. It comes back only on the next refused OK.
    connect(address_, &QLineEdit::textEdited, error_, &QLabel::hide);

    auto* test_row = new QHBoxLayout;
    test_row->addWidget(test_, 0, Qt::AlignTop);
    test_row->addWidget(test_result_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(address_);
    layout->addWidget(error_);
    layout->addWidget(local);
    layout->addWidget(password);
    layout->addWidget(variable_wins);
    layout->addLayout(test_row);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Room for a long address on one line, and within the smallest screen the window fits.
    setMinimumWidth(560);
    ResizeWithinScreen(this, QSize(640, sizeHint().height()));
}

HistoryPlaceDialog::~HistoryPlaceDialog() = default;

QString HistoryPlaceDialog::Address() const {
    return address_->text().trimmed();
}

void HistoryPlaceDialog::accept() {
    // The same parse that Test uses. An error keeps the dialog open, shows the reason and puts the
    // focus back in the address.
    const HistoryPlace place = HistoryPlace::FromAddress(Address(), folder_, nullptr);
    if (!place.error.isEmpty()) {
        error_->setText(place.error);
        error_->show();
        address_->setFocus();
        return;
    }
    QDialog::accept();
}

QString HistoryPlaceDialog::TestText(int language, const QString& address, const QString& folder) {
    // Answers in this order: a parse error, then a local place, where no connection is made, and
    // only then a read-only connection to the server.
    const HistoryPlace place = HistoryPlace::FromAddress(address, folder, nullptr);
    if (!place.error.isEmpty()) return Said(language, Msg::HistoryDbTestFailed).arg(place.error);
    if (!place.OnServer()) return Said(language, Msg::HistoryDbTestLocal).arg(place.Display());
    const QString server = place.server->Display();
    // Read only: a test changes nothing on the server.
    HistoryStore store(*place.server, HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    if (store.Available())
        // One arg() for both: a socket folder's %2F in the first would take the second.
        return Said(language, Msg::HistoryDbTestOk)
            .arg(server, QString::number(store.SchemaVersion()));
    // Connected, and found no history or an older one: the window's writer makes it up to date.
    if (store.Fault() == HistoryFault::Failed && store.SchemaVersion() >= 0 &&
        store.SchemaVersion() < kHistorySchemaVersion &&
        QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return Said(language, Msg::HistoryDbTestMadeLater).arg(server);
    // Any other failure, a missing QPSQL driver among them, is answered with the store's own
    // reason.
    return Said(language, Msg::HistoryDbTestFailed).arg(store.Reason());
}

void HistoryPlaceDialog::Test() {
    // Ignored while a test runs, on top of the disabled button.
    if (testing_) return;
    const QString address = Address();
    const HistoryPlace place = HistoryPlace::FromAddress(address, folder_, nullptr);
    if (!place.OnServer()) {
        // Nothing to wait for: a bad address or the local file is said at once.
        test_result_->setText(TestText(language_, address, folder_));
        emit Tested();
        return;
    }
    testing_ = true;
    test_->setEnabled(false);
    // The label names the server while the thread waits, which can take up to the store's connect
    // timeout.
    test_result_->setText(Said(language_, Msg::HistoryDbTesting).arg(place.server->Display()));
    // The answer is handed over once the thread has ended. A dialog closed meanwhile drops the
    // connection; the thread still ends within the connect timeout and then deletes itself.
    auto answer = std::make_shared<QString>();
    QThread* thread = QThread::create([answer, language = language_, address, folder = folder_] {
        *answer = TestText(language, address, folder);
    });
    // Runs on the dialog's thread after the thread finished, so the widgets are touched only
    // there; it re-enables Test and clears testing_.
    connect(thread, &QThread::finished, this, [this, answer] {
        testing_ = false;
        test_->setEnabled(true);
        test_result_->setText(*answer);
        emit Tested();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace fenrola
