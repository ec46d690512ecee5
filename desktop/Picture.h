#pragma once

#include <QLabel>

// A picture control. Unlike a plain label it keeps its colours when its panel is disabled,
// as the logo and the connection pictures sit in the strip that stays locked until the code
// is typed.
class Picture : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
