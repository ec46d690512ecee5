#pragma once

#include <QLabel>

// A label (text or picture) that reports clicks of the left button while it is enabled. Given the
// keyboard focus, Enter, Return and Space click it too, and a focus frame shows where the focus is.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The frame that shows the keyboard focus, drawn over what the label painted.
    void paintFocusFrame();
};
