/*
 * Builds a narrow column of two arrow buttons beside a line edit and keeps an integer position in
 * [min, max] that the edit displays. Each click goes through step(), which first reads whatever
 * the edit holds, so a number typed by hand becomes the base of the next step; setPosition() then
 * clamps and writes the number back into the edit.
 */
#include "desktop/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDown::UpDown(QLineEdit *buddy, int min, int max, QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)), m_min(min),
      m_max(max), m_position(min)
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(tr("Hoger"));
    m_down->setAccessibleName(tr("Lager"));
    // Auto-repeat makes a held arrow keep stepping, and no focus keeps the caret in the edit while
    // clicking.
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
    // Sit to the right of the edit, as tall as it.
    const QRect edit = buddy->geometry();
    setGeometry(edit.right() + 1, edit.top(), 16, edit.height());
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
    m_buddy->setText(QString::number(m_position));
}

void UpDown::step(int delta)
{
    bool ok = false;
    const int typed = m_buddy->text().trimmed().toInt(&ok);
    // With range 0..10, the text " 12 " parses to 12, is clamped to 10, plus 1 gives 11, and
    // setPosition() clamps that back to 10; text that is no number steps from the stored position
    // instead.
    setPosition((ok ? std::clamp(typed, m_min, m_max) : m_position) + delta);
}
