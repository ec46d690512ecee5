#pragma once

#include "desktop/ClickableLabel.h"

#include <QPixmap>
#include <QSize>
#include <QString>

// One of the program's pictures (Pictures) as a control. It is drawn when it is first painted, at
// the size it was given, and lets go of its pixels when it is hidden, so a picture that nobody sees
// costs nothing, at start or while the window waits in the tray. It takes the room a label holding
// the drawn picture would take, keeps its colours when its panel is disabled (the logo and the
// connection pictures sit in the strip that stays locked until the code is typed), and reports
// clicks as a clickable label does.
class Picture : public ClickableLabel
{
    Q_OBJECT
public:
    Picture(QString art, QSize size, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the pixels are held: from the first paint until the picture is hidden.
    bool drawn() const { return !m_pixels.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_art;
    QSize m_size;
    QPixmap m_pixels;
};
