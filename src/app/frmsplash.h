#pragma once

#include "platform/form.h"

#include <array>

class QFrame;
class QLabel;
class QTimer;

// The start-up screen: the first and only window when the program starts. It hands over to the
// main window once, after 1900 ms or at once when the user presses Enter.
class frmSplash : public platform::Form
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    static constexpr int handOverMs = 1900;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_KeyPress(int keyAscii);
    void Timer1_Timer();
    // Unloads this screen (its timer goes with it) and shows the main window, not modal.
    void handOver();

    static constexpr int borderWidth = 1;
    QWidget* client = nullptr; // the inner area, inside the border
    QFrame* Frame5 = nullptr;
    QFrame* Picture5 = nullptr;
    QFrame* Picture3 = nullptr;
    QWidget* Picture4 = nullptr;
    std::array<QLabel*, 3> Label1{}; // the logo's texts are Label1(1) and Label1(2)
    QLabel* lblProductName = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblWarning = nullptr;
    QTimer* Timer1 = nullptr;
    bool handedOver = false;
};
