#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Up and down arrows bound to an edit, which shows the position. The edit stays a plain edit:
// it takes any text, and an arrow steps on from the number it holds (or from the last position
// when it holds none).
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(QLineEdit *buddy, int min, int max, QWidget *parent);

    // Clamped to the range; the edit then shows the position.
    void setPosition(int position);
    int position() const { return m_position; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

private:
    void step(int delta);

    QLineEdit *m_buddy;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min;
    int m_max;
    int m_position;
};
