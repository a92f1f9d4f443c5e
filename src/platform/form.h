#pragma once

#include <QDialog>

class QPushButton;

namespace platform {

// A window of the program. Load is its construction; it is shown modal with showModal() (the
// caller waits until it is unloaded) or modeless with show(). unload() closes it and runs
// Form_Unload, which may cancel the close. Activate runs each time it becomes the active window.
// Escape does not close a window unless the window itself says so.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Inner size in twips; the window keeps it (fixed border) unless resizable is true.
    void setInnerSizeTwips(int width, int height, bool resizable = false);
    int innerHeightTwips() const;

    void centerOnScreen();
    // Centred on the window that owns it (the screen when it has none shown); call it when the
    // window is shown, once the owner is where it will stay.
    void centerOnOwner();
    // Enter presses the default button and Escape the cancel button, whichever control has the
    // focus (a focused button still takes Enter itself).
    void setDefaultButton(QPushButton* button) { defaultButton = button; }
    void setCancelButton(QPushButton* button) { cancelButton = button; }
    virtual int showModal();
    void unload();

protected:
    virtual void Form_Activate() {}
    virtual void Form_Unload(int& cancel) { Q_UNUSED(cancel); }
    virtual void Form_Resize() {}
    // After an Unload that did not cancel: the last word before the window closes (a bound
    // window stores its records here); false keeps it open.
    virtual bool Form_Closing() { return true; }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QPushButton* defaultButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace platform
