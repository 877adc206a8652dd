#pragma once
// The main window's controls, built at the design size with every control named, and the message
// line pinned under the client while the client does not show whole. The window is handed the
// controls it applies effects to.

#include <QList>
#include <QObject>
#include <QPoint>
#include <array>

class QCheckBox;
class QLabel;
class QMainWindow;
class QMenu;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace fenrola {

class Gauge;

class WindowLayout : public QObject {
  public:
    static constexpr int kDesignWidth = 976;
    static constexpr int kDesignHeight = 858;

    // Builds the client, the pages, the live column, the menu bar and the status bar's name.
    explicit WindowLayout(QMainWindow& window);

    // Pinned while the window's central widget is lower than the client needs.
    void UpdateResultPin();
    // The message line and its gauge under the scroll area, or back where the design has them.
    void PinResultLine(bool pinned);

    // The window's client: the scroll area and, inside it, the widget that holds the controls;
    // the tool bar's strip above it and the strip under it that holds the pinned message line.
    QScrollArea* ClientScroll = nullptr;
    QWidget* FormHlavClient = nullptr;
    QWidget* ToolBarStrip = nullptr;
    QWidget* ResultStrip = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* LabelSpojeni = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelHlaseni = nullptr;
    QLabel* LabelEeDataErr = nullptr;
    Gauge* CGaugeProgram = nullptr;
    QCheckBox* CheckBoxLadeniOn = nullptr;
    QList<QLabel*> LabelTests;
    QMenu* MenuCom = nullptr;

  private:
    void BuildToolBar(QWidget* central);
    void BuildPages(QWidget* central);
    void BuildLiveColumn(QWidget* central);
    void BuildBottom(QWidget* central);
    void BuildMenu();

    QMainWindow& window_;
    std::array<QPoint, 2> result_line_at_;  // the message line and its gauge in the client
    static constexpr int kToolBarHeight = 48;
    static constexpr int kResultStripHeight = 28;
};

}  // namespace fenrola
