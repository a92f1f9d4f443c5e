#pragma once

#include <QPushButton>

// A command button whose caption wraps onto as many lines as the button's height holds, so that a
// long caption on a tall button shows whole.
namespace platform {

class WrappingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
