#pragma once

#include "platform/form.h"

#include <array>

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class debut;

// The Help window: seven topics in a list, one page each; the page follows the selected topic.
// Its first page can bring up the read-me text of the main window it was opened from.
class faide : public platform::Form
{
    Q_OBJECT
public:
    explicit faide(debut* mainWindow);

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QFrame* addPage(const QString& name, const QString& headingName, const QString& heading);
    void buildAboutPage();
    void buildButtonsPage();
    // The same switch for every click, focus and key event of the list.
    void List1_Click();
    void showSelectedPage();
    void Command1_Click();
    void Command7_Click();

    debut* mainWindow;
    QTabWidget* SSTab1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Frame4 = nullptr;
    QFrame* Frame5 = nullptr;
    QFrame* Frame6 = nullptr;
    QFrame* Frame7 = nullptr;
    QFrame* Frame8 = nullptr;
    std::array<QFrame*, 7> pages{}; // by topic index
    QPlainTextEdit* Text1 = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* Command7 = nullptr;
};
