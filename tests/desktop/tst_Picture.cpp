// Pictures drawn when they are painted: the same room and the same pixels as a label holding the
// drawn picture, no pixels while hidden, and the program's icons in the sizes desktops ask for.
#include "desktop/Picture.h"
#include "desktop/Pictures.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void takesTheRoomOfALabelHoldingThePicture_data();
    void takesTheRoomOfALabelHoldingThePicture();
    void paintsWhatALabelHoldingThePicturePaints_data();
    void paintsWhatALabelHoldingThePicturePaints();
    void holdsPixelsOnlyFromPaintUntilHidden();
    void isAGraphicForScreenReaders();
    void iconDrawsEverySizeDesktopsAskFor();
};

namespace {

// The QLabel settings that move a label's size hints and where its pixmap lands; each test gives
// the same Look to a label and to a Picture, so any difference comes from the picture alone.
struct Look
{
    QMargins contents;
    int margin;
    QSize minimum;
    Qt::Alignment alignment;
};

// QLabel's own alignment when none is set, so rows with it test a Picture left as a fresh label
// would be.
constexpr Qt::Alignment kLabelDefault = Qt::AlignLeft | Qt::AlignVCenter;

// Picture is passed here as a QLabel, so it has to take these four settings through the label's
// own setters.
void dress(QLabel &label, const Look &look)
{
    label.setContentsMargins(look.contents);
    label.setMargin(look.margin);
    label.setMinimumSize(look.minimum);
    label.setAlignment(look.alignment);
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a Look; the macro must stand at global scope, so it comes
// after the namespace closes.
Q_DECLARE_METATYPE(Look)

void TestPicture::takesTheRoomOfALabelHoldingThePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Look>("look");
    QTest::newRow("bare") << QSize(50, 50) << Look{{}, 0, {}, kLabelDefault};
    QTest::newRow("thumb between side margins")
        << QSize(24, 24) << Look{{25, 0, 25, 0}, 0, {}, kLabelDefault};
    QTest::newRow("uneven margins and a margin") << QSize(49, 64) << Look{{1, 2, 3, 4}, 5, {}, kLabelDefault};
    // The minimum size is wider than the picture but lower than it, so each dimension comes from a
    // different source.
    QTest::newRow("minimum wider than the picture")
        << QSize(119, 46) << Look{{}, 0, {300, 10}, kLabelDefault};
    QTest::newRow("wide splash") << QSize(700, 111) << Look{{}, 0, {}, Qt::AlignCenter};
}

void TestPicture::takesTheRoomOfALabelHoldingThePicture()
{
    QFETCH(QSize, size);
    QFETCH(Look, look);
    QLabel label;
    label.setPixmap(Pictures::pixmap(u"logo"_s, size));
    dress(label, look);
    Picture picture(u"logo"_s, size);
    dress(picture, look);
    // Both hints must match, so a layout gives the Picture the same room it would give the label.
    QCOMPARE(picture.sizeHint(), label.sizeHint());
    QCOMPARE(picture.minimumSizeHint(), label.minimumSizeHint());
}

void TestPicture::paintsWhatALabelHoldingThePicturePaints_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QSize>("size");
    // shown is the size after resize; in the first two rows it exceeds the picture, so alignment
    // and margins decide where the pixels land.
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<Look>("look");
    QTest::newRow("logo in a wider strip")
        << u"logo"_s << QSize(220, 128) << QSize(300, 148) << Look{{}, 0, {}, Qt::AlignCenter};
    QTest::newRow("thumb between margins")
        << u"thumb-down"_s << QSize(24, 24) << QSize(74, 30) << Look{{25, 0, 25, 0}, 0, {}, Qt::AlignCenter};
    QTest::newRow("help at its own size")
        << u"help"_s << QSize(49, 64) << QSize(49, 64) << Look{{}, 0, {}, kLabelDefault};
}

void TestPicture::paintsWhatALabelHoldingThePicturePaints()
{
    QFETCH(QString, art);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(Look, look);
    QLabel label;
    label.setPixmap(Pictures::pixmap(art, size));
    dress(label, look);
    label.resize(shown);
    Picture picture(art, size);
    dress(picture, look);
    picture.resize(shown);
    // grab() renders each widget into a pixmap without showing it, so the images compare pixel for
    // pixel, background included.
    QCOMPARE(picture.grab().toImage(), label.grab().toImage());
}

// drawn() tells whether the widget holds pixels now. The test expects none before the first paint,
// none while the widget is hidden, and none again once its window hides.
void TestPicture::holdsPixelsOnlyFromPaintUntilHidden()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *shown = new Picture(u"connected"_s, {50, 50});
    auto *hidden = new Picture(u"disconnected"_s, {50, 50});
    layout->addWidget(shown);
    layout->addWidget(hidden);
    hidden->hide();
    QVERIFY(!shown->drawn() && !hidden->drawn());

    // grab() paints only visible children, so the hidden picture stays undrawn.
    window.grab();
    QVERIFY(shown->drawn());
    QVERIFY(!hidden->drawn());

    // Hiding the window, as it goes into the tray, lets go of the pixels; the next show draws anew.
    window.show();
    // A window that was never shown is already not visible, so show() comes first for hide() to be
    // a real change.
    window.hide();
    QVERIFY(!shown->drawn());
    window.grab();
    QVERIFY(shown->drawn());
}

// Picture must report the Graphic role and keep the accessible name set on it.
void TestPicture::isAGraphicForScreenReaders()
{
    QWidget window;
    auto *picture = new Picture(u"logo"_s, {220, 128}, &window);
    picture->setAccessibleName(u"Logo van Norvex"_s);
    window.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Graphic);
    QCOMPARE(accessible->text(QAccessible::Name), u"Logo van Norvex"_s);
}

void TestPicture::iconDrawsEverySizeDesktopsAskFor()
{
    const QIcon icon = Pictures::programIcon();
    QVERIFY(!icon.isNull());
    QList<QSize> expected;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        expected.append(QSize(side, side));
    // The list comparison is ordered, so the icon must offer exactly these eight sizes in
    // ascending order, each matching the program-icon art drawn at that size.
    QCOMPARE(icon.availableSizes(), expected);
    for (const QSize &size : expected)
        QCOMPARE(icon.pixmap(size).toImage(), Pictures::pixmap(u"program-icon"_s, size).toImage());
    // A disabled icon has the style's disabled look, as an icon made of drawn pixmaps has.
    QIcon drawn;
    drawn.addPixmap(Pictures::pixmap(u"program-icon"_s, {32, 32}));
    QCOMPARE(icon.pixmap({32, 32}, QIcon::Disabled).toImage(),
             drawn.pixmap({32, 32}, QIcon::Disabled).toImage());
}

QTEST_MAIN(TestPicture)
#include "tst_Picture.moc"
