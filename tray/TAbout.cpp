/*
 * Builds a fixed-size about dialog with absolute positions: a sunken panel holding the program
 * icon, three caption labels and a clickable site label, with an OK button below. The constructor
 * places placeholder captions. FormCreate then sets the real texts and sizes each label to fit.
 * Clicking the site label opens the maker's home page through BrowserLink, OK closes the dialog as
 * accepted, and Escape is swallowed.
 */
#include "tray/TAbout.h"

#include "desktop/BrowserLink.h"
#include "desktop/ClickableLabel.h"
#include "desktop/Picture.h"
#include "desktop/UiFont.h"
#include "platform/core/ProgramVersion.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TAbout::TAbout(MakerSite site, Shell &shell, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_site(std::move(site)), m_shell(shell), m_dialogs(dialogs)
{
    setObjectName(u"About"_s);
    setWindowTitle(u"About"_s);
    setFixedSize(298, 213);
    setFont(UiFont::msSansSerif(11));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 281, 166);

    ProgramIcon = new Picture(u"program-icon"_s, QSize(105, 105), Panel1);
    ProgramIcon->setObjectName(u"ProgramIcon"_s);
    ProgramIcon->setGeometry(8, 8, 105, 105);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setAccessibleName(u"Programma-icoon"_s);

    // Places a label by its top-left corner only; its size comes later from adjustSize in
    // FormCreate.
    const auto label = [this](const char *name, const QString &caption, int x, int y) {
        auto *l = new QLabel(caption, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->move(x, y);
        return l;
    };
    ProductName = label("ProductName", u"Product Name"_s, 136, 21);
    Version = label("Version", u"Version"_s, 136, 40);
    Release = label("Release", u"Release"_s, 136, 59);

    // The label shows the site's address(), while a click opens its home().
    Comments = new ClickableLabel(m_site.address(), Panel1);
    Comments->setObjectName(u"Comments"_s);
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 136, 111, 26);
    Comments->setCursor(Qt::PointingHandCursor);
    Comments->setAccessibleName(u"Website van de maker: %1"_s.arg(m_site.address()));
    connect(Comments, &ClickableLabel::clicked, this, &TAbout::CommentsClick);

    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setGeometry(111, 180, 75, 25);
    // Being the default button, OK is pressed by Enter.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAbout::OKButtonClick);

    FormCreate();
}

void TAbout::FormCreate()
{
    ProductName->setText(u"Norvex ServerMessages"_s);
    Version->setText(programVersion());
    Release->setText(u"02/03/2016"_s);
    // Each label is resized after its text changes, because a size fitted to the placeholder could
    // clip the longer real text.
    for (QLabel *l : {ProductName, Version, Release})
        l->adjustSize();
}

void TAbout::CommentsClick()
{
    BrowserLink::open(m_shell, m_dialogs, this, m_site.home());
}

void TAbout::OKButtonClick()
{
    done(QDialog::Accepted);
}

void TAbout::keyPressEvent(QKeyEvent *event)
{
    // No button is the cancel button, so Escape does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
