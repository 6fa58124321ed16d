// Shadows drawn from one blurred image per look: how the pieces meet around surfaces of any size,
// that each look is blurred once, and how a card's underlay follows the card.

#include "platform/testing/sync_await.h"
#include "widgets/drop_shadow.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The shadow alone on a transparent image, the surface at (40, 40).
QImage shadowOf(QSize surface, const DropShadow& shadow, qreal dpr = 1)
{
    QImage image(QSize(surface.width() + 80, surface.height() + 80) * dpr,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDropShadow(painter, QRect(QPoint(40, 40), surface), shadow, dpr);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(DropShadowTest, FadesEvenlyAlongEverySideOfSurfacesWideAndNarrow)
{
    for (const DropShadow::Fade fade : {DropShadow::Fade::box, DropShadow::Fade::exponential}) {
        const DropShadow shadow{QColor(0, 0, 0, 160), QPointF(0, 0), 12, 16, fade};
        for (const QSize size : {QSize(400, 300), QSize(72, 300), QSize(58, 58), QSize(20, 10)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 fade %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(int(fade))
                             .toStdString());
            const QImage image = shadowOf(size, shadow);
            const int left = 40;
            const int top = 40;
            const int right = 40 + size.width() - 1;
            const int bottom = 40 + size.height() - 1;
            const int midX = 40 + size.width() / 2;
            const int midY = 40 + size.height() / 2;
            // Just outside each side's middle the shadow shows, the same on all four sides of a
            // square and on opposite sides of any surface; past the blur nothing shows.
            const int below = alphaAt(image, midX, bottom + 3);
            EXPECT_GT(below, 10);
            EXPECT_NEAR(alphaAt(image, midX, top - 3), below, 2);
            EXPECT_NEAR(alphaAt(image, left - 3, midY), alphaAt(image, right + 3, midY), 2);
            EXPECT_EQ(alphaAt(image, midX, bottom + 14), 0);
            EXPECT_EQ(alphaAt(image, right + 14, midY), 0);
            // Moving away from the edge it only fades.
            for (int d = 1; d < 12; ++d)
                EXPECT_LE(alphaAt(image, midX, bottom + d + 1), alphaAt(image, midX, bottom + d))
                    << d;
            // Along a long straight side the fade is the same everywhere, seams included.
            if (size.width() >= 200) {
                for (int x = left + 20; x <= right - 20; ++x)
                    EXPECT_NEAR(alphaAt(image, x, bottom + 3), below, 1) << x;
            }
        }
    }
}

TEST(DropShadowTest, AShadowFallsByItsOffset)
{
    const QImage image =
        shadowOf(QSize(200, 100), {QColor(0, 0, 0, 160), QPointF(0, 8), 12, 16, {}});
    // Below the surface it reaches further than above it.
    EXPECT_GT(alphaAt(image, 140, 139 + 12), 0);
    EXPECT_EQ(alphaAt(image, 140, 40 - 6), 0);
}

TEST(DropShadowTest, EachLookIsBlurredOnceAndReusedWhateverTheSurfaceSize)
{
    // A colour no theme uses, so earlier paints cannot have made its image.
    const DropShadow look{QColor(3, 5, 7, 99), QPointF(0, 2), 10, 12, DropShadow::Fade::box};
    DropShadow otherColour = look;
    otherColour.color = QColor(3, 5, 7, 98);
    DropShadow otherFade = look;
    otherFade.fade = DropShadow::Fade::exponential;

    const struct
    {
        DropShadow shadow;
        QSize size;
        qreal dpr;
        bool built;
    } steps[] = {
        {look, QSize(100, 60), 1, true},      {look, QSize(300, 40), 1, false},
        {look, QSize(30, 30), 1, false},      {otherColour, QSize(100, 60), 1, true},
        {look, QSize(100, 60), 2, true},      {look, QSize(120, 60), 2, false},
        {otherFade, QSize(100, 60), 1, true}, {otherColour, QSize(80, 80), 1, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const ShadowImageCache::Counts before = ShadowImageCache::counts();
        shadowOf(steps[i].size, steps[i].shadow, steps[i].dpr);
        const ShadowImageCache::Counts after = ShadowImageCache::counts();
        EXPECT_EQ(after.built - before.built, steps[i].built ? 1 : 0);
        EXPECT_EQ(after.reused - before.reused, steps[i].built ? 0 : 1);
    }
}

class ShadowUnderlayTest : public ::testing::Test
{
protected:
    ShadowUnderlayTest()
    {
        applyOrvaneTheme(*qApp, buildOrvaneTheme());
        window.resize(500, 400);
        card = new SoftCard(new QLabel(QStringLiteral("فروشگاه")), &window);
        card->setGeometry(100, 100, 200, 120);
        window.show();
        testing::processEvents();
    }

    ShadowUnderlay* underlay() { return ShadowUnderlay::of(card); }
    // How much darker than the window the grabbed window is at `point`.
    int shade(QPoint point)
    {
        const QImage picture = window.grab().toImage();
        return qGray(window.palette().color(QPalette::Window).rgb()) - qGray(picture.pixel(point));
    }

    QWidget window;
    QPointer<SoftCard> card;
};

TEST_F(ShadowUnderlayTest, TheCardsShadowFollowsItsPlaceVisibilityAndLife)
{
    ASSERT_NE(underlay(), nullptr);
    const QPoint belowFirstPlace(120, 100 + 120 + 1);
    EXPECT_GT(shade(belowFirstPlace), 0);
    EXPECT_TRUE(underlay()->isVisible());
    EXPECT_TRUE(underlay()->geometry().contains(card->geometry()));

    card->move(150, 200);
    EXPECT_TRUE(underlay()->geometry().contains(card->geometry()));
    EXPECT_EQ(shade(belowFirstPlace), 0) << "no shadow is left where the card was";
    EXPECT_GT(shade(QPoint(250, 200 + 120 + 1)), 0);

    // Right under the card, whatever is raised or stacked later.
    auto* other = new QLabel(&window);
    other->show();
    card->raise();
    const QObjectList& children = window.children();
    EXPECT_EQ(children.indexOf(underlay()) + 1, children.indexOf(card));

    card->hide();
    EXPECT_FALSE(underlay()->isVisible());
    card->show();
    EXPECT_TRUE(underlay()->isVisible());

    card->setFlat(true);
    EXPECT_FALSE(underlay()->isVisible());
    card->setFlat(false);
    EXPECT_TRUE(underlay()->isVisible());

    QPointer<ShadowUnderlay> gone = underlay();
    delete card;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(shade(QPoint(250, 200 + 120 + 1)), 0);
}

TEST_F(ShadowUnderlayTest, ACardGivenItsParentLaterCastsItsShadowThere)
{
    auto* late = new SoftCard(new QLabel(QStringLiteral("انبار")));
    EXPECT_EQ(ShadowUnderlay::of(late)->parentWidget(), nullptr);
    EXPECT_FALSE(ShadowUnderlay::of(late)->isVisible());
    late->setParent(&window);
    late->setGeometry(20, 250, 100, 60);
    late->show();
    EXPECT_EQ(ShadowUnderlay::of(late)->parentWidget(), &window);
    EXPECT_TRUE(ShadowUnderlay::of(late)->isVisible());
    EXPECT_GT(shade(QPoint(70, 250 + 60 + 1)), 0);
}

} // namespace
} // namespace orvane
