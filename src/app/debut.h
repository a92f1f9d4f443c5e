#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class PresenceWatch;
class QPushButton;
class QTimer;

// The main window: the menu bar that opens every other window (modal), a bottom bar with the
// date of the day it opened and a running clock, and the read-me panel, hidden until the Help
// window asks for it. It opens maximised and stays open for the whole run. On a server book the
// bottom bar also names the other computers that have the book open, kept up to date every few
// seconds.
class debut : public QMainWindow
{
    Q_OBJECT
public:
    explicit debut(QWidget* parent = nullptr);

    // The Help window's way to the read-me text: shows Text1 and Command7; nothing else changes.
    void showReadme();

    // Where the date and the clock are read; tests give a clock of their own.
    using ClockSource = std::function<QDateTime()>;
    static void setClockSource(ClockSource source);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void buildControls();
    void placeBottomBar();
    void Form_Load();
    void showOtherComputers(const QStringList& computers);
    void Timer1_Timer();
    void Command7_Click();
    void exit_Click();
    void backupnow_Click();
    void backups_Click();
    void export_Click();
    void import_Click();
    void vorninven_Click();
    void recettebook_Click();
    void weekmenu_Click();
    void week_Click();
    void spendingbymonth_Click();
    void spendingbycategory_Click();
    void pricehistory_Click();
    void balanceovertime_Click();
    void openReports(int report);
    void vorn10_Click();
    void about_Click();

    QWidget* client = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command7 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* lblOtherComputers = nullptr; // between the read-me button and the clock
    PresenceWatch* presence = nullptr;   // null on a book in a file
};
