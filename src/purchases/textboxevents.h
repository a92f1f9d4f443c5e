#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QLineEdit;

// The events of a control array of text boxes, passed to the window's handlers with the box's
// index: key down and key press before the box takes the typed character, key up after it; mouse
// down on a press, mouse up on the release and then click when the press was on the same box; mouse move
// wherever the mouse goes over a box (mouse tracking is turned on).
class TextBoxEvents : public QObject
{
public:
    explicit TextBoxEvents(QObject* parent) : QObject(parent) {}

    void watch(int index, QLineEdit* box);

    using Handler = std::function<void(int index)>;
    Handler KeyDown, KeyPress, KeyUp, MouseDown, MouseMove, MouseUp, Click;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<const QObject*, int> indexes;
    const QObject* pressed = nullptr;
};
