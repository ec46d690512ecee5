#pragma once

#include <QLabel>

// A label (text or picture) that reports clicks of the left button while it is enabled.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
