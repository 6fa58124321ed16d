// Cards, empty and error states, the paged-list footer and the sub-page header.

#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "widgets/drop_shadow.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/focus_ring.h"
#include "widgets/kit/record_form.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_footer.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// ---- SoftCard ---------------------------------------------------------------------------------

TEST(SoftCardTest, PaintsTheGivenColourElseTheFlatOrCardColour)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    struct Case
    {
        const char* name;
        bool flat;
        std::optional<QColor> color;
        QColor expected;
    };
    for (const Case& c : {Case{"raised", false, std::nullopt, theme.cardColor},
                          Case{"flat", true, std::nullopt, theme.scheme.surfaceContainerHighest},
                          Case{"givenWinsOverFlat", true, QColor(Qt::red), QColor(Qt::red)}}) {
        SCOPED_TRACE(c.name);
        SoftCard card(new QLabel(QStringLiteral("محتوا")));
        card.setFlat(c.flat);
        card.setColor(c.color);
        EXPECT_EQ(card.backgroundColor(), c.expected);
        // Only a raised card casts the shadow, drawn from beneath it rather than as an effect.
        const ShadowUnderlay* underlay = ShadowUnderlay::of(&card);
        EXPECT_EQ(underlay && underlay->shadow().isVisible(),
                  !c.flat && !theme.tokens.cardShadow.empty());
        EXPECT_EQ(card.graphicsEffect(), nullptr);
        // The painted middle of the card is its background.
        card.resize(200, 80);
        const QImage image = card.grab().toImage();
        EXPECT_EQ(image.pixelColor(100, 4).rgb(), c.expected.rgb());
    }
}

TEST(SoftCardTest, PlacesTheChildInsideThePaddingAndReplacesIt)
{
    SoftCard card;
    auto* first = new QLabel(QStringLiteral("یک"));
    card.setChild(first);
    card.setPadding(QMargins(16, 12, 16, 12));
    card.resize(300, 100);
    card.show();
    processEvents();
    EXPECT_EQ(first->geometry().topLeft(), QPoint(16, 12));

    QPointer<QLabel> old(first);
    auto* second = new QLabel(QStringLiteral("دو"));
    card.setChild(second);
    EXPECT_EQ(card.child(), second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

// Without a padding of its own the child keeps clear of the card's rim; a card that asks for none
// gets none.
TEST(SoftCardTest, KeepsTheChildOffTheRimUnlessToldOtherwise)
{
    struct Case
    {
        const char* what;
        std::optional<QMargins> padding;
        QRect expected;
    };
    for (const Case& c : std::vector<Case>{
             {"default", std::nullopt, QRect(16, 16, 268, 68)},
             {"its own", QMargins(20, 8, 12, 4), QRect(20, 8, 268, 88)},
             {"none", QMargins(), QRect(0, 0, 300, 100)},
         }) {
        SCOPED_TRACE(c.what);
        auto* child = new QWidget;
        SoftCard card(child);
        if (c.what != std::string("default"))
            card.setPadding(c.padding);
        card.resize(300, 100);
        card.show();
        processEvents();
        EXPECT_EQ(child->geometry(), c.expected);
        // Back to the default.
        card.setPadding(std::nullopt);
        processEvents();
        EXPECT_EQ(child->geometry(), QRect(16, 16, 268, 68));
    }
}

TEST(SoftCardTest, ReactsToClicksAndKeysOnlyWhenSomethingListens)
{
    enum class Wiring { none, onTap, signal };
    enum class Input { click, enter, space };
    for (const Wiring wiring : {Wiring::none, Wiring::onTap, Wiring::signal}) {
        for (const Input input : {Input::click, Input::enter, Input::space}) {
            SCOPED_TRACE(::testing::Message()
                         << "wiring " << int(wiring) << " input " << int(input));
            SoftCard card(new QLabel(QStringLiteral("ردیف")));
            int taps = 0;
            if (wiring == Wiring::onTap)
                card.setOnTap([&] { ++taps; });
            if (wiring == Wiring::signal)
                QObject::connect(&card, &SoftCard::tapped, [&] { ++taps; });
            const bool reacts = wiring != Wiring::none;
            EXPECT_EQ(card.isTappable(), reacts);
            EXPECT_EQ(card.focusPolicy() == Qt::StrongFocus, reacts);
            EXPECT_EQ(card.cursor().shape() == Qt::PointingHandCursor, reacts);
            card.resize(200, 60);
            card.show();
            switch (input) {
            case Input::click:
                QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 30));
                break;
            case Input::enter:
                QTest::keyClick(&card, Qt::Key_Return);
                break;
            case Input::space:
                QTest::keyClick(&card, Qt::Key_Space);
                break;
            }
            EXPECT_EQ(taps, reacts ? 1 : 0);
        }
    }
}

TEST(SoftCardTest, DroppingTheTapActionMakesItInertAgain)
{
    SoftCard card;
    card.setOnTap([] {});
    card.setOnTap(nullptr);
    EXPECT_FALSE(card.isTappable());
    EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);
}

TEST(SoftCardTest, APressReleasedOutsideDoesNotTap)
{
    QWidget window;
    auto* card = new SoftCard(new QLabel(QStringLiteral("ردیف")), &window);
    card->setGeometry(0, 0, 200, 60);
    int taps = 0;
    card->setOnTap([&] { ++taps; });
    window.resize(300, 200);
    window.show();
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(taps, 0);
}

TEST(SoftCardTest, ATapMayDeleteTheCard)
{
    auto* card = new SoftCard(new QLabel(QStringLiteral("ردیف")));
    QPointer<SoftCard> alive(card);
    bool second = false;
    card->setOnTap([&] { second = true; });
    QObject::connect(card, &SoftCard::tapped, [card] { delete card; });
    card->resize(200, 60);
    card->show();
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(second);
}

// ---- Empty and error states -------------------------------------------------------------------

TEST(EmptyStateViewTest, ShowsTheActionOnlyWithBothLabelAndAction)
{
    struct Case
    {
        const char* name;
        std::optional<QString> label;
        bool withAction;
        bool button;
    };
    for (const Case& c : {Case{"labelWithoutAction", QStringLiteral("افزودن"), false, false},
                          Case{"actionWithoutLabel", std::nullopt, true, false},
                          Case{"both", QStringLiteral("افزودن"), true, true}}) {
        SCOPED_TRACE(c.name);
        int pressed = 0;
        std::function<void()> action;
        if (c.withAction)
            action = [&] { ++pressed; };
        EmptyStateView view(QStringLiteral("inbox"), QStringLiteral("هنوز چیزی نیست."), c.label,
                            action);
        view.show();
        auto* message = view.findChild<QLabel*>(EmptyStateView::kMessageObjectName);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QStringLiteral("هنوز چیزی نیست."));
        auto* button = view.findChild<QPushButton*>(EmptyStateView::kActionObjectName);
        ASSERT_EQ(button != nullptr, c.button);
        if (button) {
            EXPECT_EQ(button->text(), QStringLiteral("افزودن"));
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(pressed, 1);
        }
    }
}

TEST(EmptyStateViewTest, ScrollsWhenTheSpaceIsShort)
{
    EmptyStateView view(QStringLiteral("inbox"), QStringLiteral("هنوز چیزی نیست."),
                        QStringLiteral("افزودن"), [] {});
    view.resize(300, 500);
    view.show();
    processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    view.resize(300, 90);
    processEvents();
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
}

TEST(ErrorStateViewTest, ShowsTheScreensMessageAndRetries)
{
    int retries = 0;
    ErrorStateView view(QStringLiteral("اتصال برقرار نشد."), [&] { ++retries; });
    view.show();
    auto* message = view.findChild<QLabel*>(ErrorStateView::kMessageObjectName);
    auto* retry = view.findChild<QPushButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("تلاش مجدد"));
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    view.setMessage(QStringLiteral("دوباره"));
    EXPECT_EQ(message->text(), QStringLiteral("دوباره"));

    auto* icon = view.findChild<IconCircle*>(ErrorStateView::kIconObjectName);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->fillColor(), currentOrvaneTheme().scheme.errorContainer);
    EXPECT_EQ(icon->size(), QSize(80, 80));
}

// ---- PagedListFooter --------------------------------------------------------------------------

class PagedListFooterTest : public ::testing::Test
{
protected:
    PagedListFooterTest()
    {
        auto* layout = new QVBoxLayout(&window);
        footer = new PagedListFooter([this] { ++retries; });
        footer->setOnReachedEnd([this] { ++reached; });
        layout->addWidget(footer);
        window.resize(400, 200);
    }

    QPushButton* button(const QString& name) const { return footer->findChild<QPushButton*>(name); }
    QWidget* spinner() const
    {
        for (auto* s : footer->findChildren<ProgressSpinner*>(PagedListFooter::kSpinnerObjectName))
            if (s->isVisibleTo(footer))
                return s;
        return nullptr;
    }
    // Paints the window and lets the work queued after the frame run.
    void frame()
    {
        window.show();
        window.repaint();
        processEvents();
        processEvents();
    }

    QWidget window;
    PagedListFooter* footer = nullptr;
    int retries = 0;
    int reached = 0;
};

TEST_F(PagedListFooterTest, ShowsWhatTheFlagsCallFor)
{
    struct Case
    {
        const char* name;
        bool hasMore;
        bool failed;
        bool showMore;
        PagedListFooter::Mode mode;
    };
    for (const Case& c :
         {Case{"failedWinsEvenWithoutMore", false, true, false, PagedListFooter::Mode::failed},
          Case{"failedWinsOverShowMore", true, true, true, PagedListFooter::Mode::failed},
          Case{"nothingMore", false, false, false, PagedListFooter::Mode::none},
          Case{"spinner", true, false, false, PagedListFooter::Mode::spinner},
          Case{"showMore", true, false, true, PagedListFooter::Mode::showMore}}) {
        SCOPED_TRACE(c.name);
        int shownMore = 0;
        footer->setOnShowMore(c.showMore ? std::function<void()>([&] { ++shownMore; }) : nullptr,
                              QStringLiteral("invoices-show-more"));
        footer->setState(c.hasMore, c.failed);
        frame();
        EXPECT_EQ(footer->mode(), c.mode);
        EXPECT_EQ(button(PagedListFooter::kRetryObjectName) != nullptr &&
                      button(PagedListFooter::kRetryObjectName)->isVisible(),
                  c.mode == PagedListFooter::Mode::failed);
        EXPECT_EQ(spinner() != nullptr, c.mode == PagedListFooter::Mode::spinner);
        QPushButton* more = button(QStringLiteral("invoices-show-more"));
        EXPECT_EQ(more != nullptr && more->isVisible(), c.mode == PagedListFooter::Mode::showMore);
        if (c.mode == PagedListFooter::Mode::none) {
            EXPECT_EQ(footer->sizeHint().height(), 0);
        }
        if (more && more->isVisible()) {
            EXPECT_EQ(more->text(), QStringLiteral("نمایش بیشتر"));
            QTest::mouseClick(more, Qt::LeftButton);
            EXPECT_EQ(shownMore, 1);
        }
    }
}

TEST_F(PagedListFooterTest, TheRetryRowRunsRetry)
{
    footer->setState(false, true);
    frame();
    QPushButton* retry = button(PagedListFooter::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("تلاش مجدد"));
    const QList<QLabel*> labels = footer->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("بارگذاری ادامه لیست انجام نشد.");
    }));
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

// A list that loads on request: its page on the way shows a spinner, and a failed one its own
// message as the retry button, which follows a new message.
TEST_F(PagedListFooterTest, ARequestedPageShowsItsSpinnerThenItsMessageToRetry)
{
    const QString retryKey = QStringLiteral("history-retry");
    footer->setOnShowMore([] {}, QStringLiteral("history-more"));
    footer->setRetryWithMessage(retryKey);
    footer->setState(true, false);
    footer->setLoading(true);
    frame();
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::spinner);
    EXPECT_NE(spinner(), nullptr);
    EXPECT_FALSE(button(QStringLiteral("history-more")) &&
                 button(QStringLiteral("history-more"))->isVisible());
    // The failure waits until the load has ended.
    footer->setState(true, true, QStringLiteral("صفحه نیامد."));
    frame();
    EXPECT_NE(spinner(), nullptr);
    footer->setLoading(false);
    frame();
    EXPECT_EQ(spinner(), nullptr);
    QPushButton* retry = button(retryKey);
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->text(), QStringLiteral("صفحه نیامد. — تلاش دوباره"));
    EXPECT_FALSE(button(PagedListFooter::kRetryObjectName)) << "no generic row";
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);

    footer->setState(true, true, QStringLiteral("اتصال برقرار نشد."));
    frame();
    QStringList shown;
    for (QPushButton* button : footer->findChildren<QPushButton*>(retryKey))
        if (button->isVisible())
            shown << button->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("اتصال برقرار نشد. — تلاش دوباره")});
}

// Page after page on request, the spinner stands in the button's place at the footer's height,
// and the button that comes back is the one that was pressed: the list above the footer is not
// laid out again, and no widget is made, for either turn.
TEST_F(PagedListFooterTest, ARequestedPageKeepsTheFooterItsHeightAndItsButton)
{
    // A frame, and what it let go of gone.
    const auto settle = [this] {
        frame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    int asked = 0;
    footer->setOnShowMore([&] { ++asked; }, QStringLiteral("history-more"));
    footer->setState(true, false);
    settle();
    const QPointer<QPushButton> more = button(QStringLiteral("history-more"));
    ASSERT_TRUE(more);
    const int height = footer->height();
    EXPECT_GE(height, more->sizeHint().height());
    QPointer<QWidget> loading;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_EQ(asked, page + 1);
        footer->setLoading(true);
        settle();
        EXPECT_EQ(footer->mode(), PagedListFooter::Mode::spinner);
        ASSERT_NE(spinner(), nullptr);
        EXPECT_TRUE(spinner()->isVisible());
        if (page == 0)
            loading = spinner();
        EXPECT_EQ(spinner(), loading.data()) << "the same spinner";
        ASSERT_TRUE(more);
        EXPECT_FALSE(more->isVisible());
        EXPECT_EQ(footer->height(), height);
        footer->setState(true, false);
        footer->setLoading(false);
        settle();
        ASSERT_TRUE(more) << "the same button";
        EXPECT_TRUE(more->isVisible());
        EXPECT_EQ(spinner(), nullptr);
        EXPECT_EQ(footer->height(), height);
    }
    // No more pages: nothing is left of either.
    footer->setState(false, false);
    settle();
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::none);
    EXPECT_FALSE(more);
    EXPECT_EQ(footer->sizeHint().height(), 0);
}

TEST_F(PagedListFooterTest, ASpinnerAsksOnceAfterItsFirstFrame)
{
    footer->setState(true, false);
    EXPECT_EQ(reached, 0) << "asked before being shown";
    frame();
    EXPECT_EQ(reached, 1);
    // Staying shown, repainted, or told the same flags again: no new question.
    footer->setState(true, false);
    frame();
    frame();
    EXPECT_EQ(reached, 1);
    // A failure and a retry bring a new spinner, which asks once again.
    footer->setState(true, true);
    frame();
    footer->setState(true, false);
    frame();
    EXPECT_EQ(reached, 2);
}

TEST_F(PagedListFooterTest, ASpinnerGoneBeforeItsFrameDoesNotAsk)
{
    footer->setState(true, false);
    frame();
    footer->setState(false, false);
    footer->setState(true, false);
    // Hidden before it was ever painted.
    footer->hide();
    frame();
    EXPECT_EQ(reached, 1);
}

// ---- OrvaneSubPageAppBar ----------------------------------------------------------------------

class SubPageAppBarTest : public ::testing::Test
{
protected:
    SubPageAppBarTest() : router(config())
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router.view());
        window.resize(500, 400);
        window.show();
        router.go(QStringLiteral("/list"));
        processEvents();
    }

    RouterConfig config()
    {
        RouterConfig config;
        const auto page = [this](const QString& title) {
            return [this, title](const RouteState&) -> QWidget* {
                auto* page = new QWidget;
                auto* layout = new QVBoxLayout(page);
                layout->addWidget(new OrvaneSubPageAppBar(title, &router));
                layout->addStretch(1);
                return page;
            };
        };
        config.routes = {Route::page(QStringLiteral("/list"), page(QStringLiteral("فهرست"))),
                         Route::page(QStringLiteral("/detail"), page(QStringLiteral("جزئیات")))};
        return config;
    }

    QToolButton* back() const
    {
        return router.currentPage()->findChild<QToolButton*>(OrvaneSubPageAppBar::kBackObjectName);
    }

    QWidget window;
    Router router;
};

TEST_F(SubPageAppBarTest, LeadsWithBackOnlyWhereTheRouterCanGoBack)
{
    ASSERT_NE(back(), nullptr);
    EXPECT_FALSE(back()->isVisible());
    auto pushed = router.push(QStringLiteral("/detail"));
    processEvents();
    ASSERT_TRUE(back()->isVisible());
    EXPECT_EQ(back()->toolTip(), QStringLiteral("بازگشت"));
    EXPECT_EQ(router.currentPage()->findChild<OrvaneSubPageAppBar*>()->height(), 56);
    // Back leads: at the right edge in a right-to-left window.
    EXPECT_GT(back()->mapTo(&window, QPoint(0, 0)).x(), window.width() / 2);

    QTest::mouseClick(back(), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/list"); }));
}

TEST_F(SubPageAppBarTest, ABackActionReplacesTheRouter)
{
    OrvaneSubPageAppBar bar(QStringLiteral("درون صفحه"));
    bar.show();
    auto* button = bar.findChild<QToolButton*>(OrvaneSubPageAppBar::kBackObjectName);
    EXPECT_FALSE(button->isVisible());
    int backs = 0;
    bar.setBackAction([&] { ++backs; });
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(backs, 1);

    auto* action = new QToolButton;
    action->setObjectName(QStringLiteral("extra"));
    bar.addAction(action);
    EXPECT_EQ(action->parentWidget(), &bar);
}

// On a wide window the title and the actions stay over the centred content, not at the window's
// far edges; on a narrower one they keep to the edges: a button with a text as far from the edge
// as the title, an icon button closer, its own padding keeping the icon off and its ring whole.
TEST_F(SubPageAppBarTest, TheTitleAndActionsKeepToTheContentsWidth)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new OrvaneSubPageAppBar(QStringLiteral("اشخاص"));
    auto* add = new QPushButton(QStringLiteral("شخص جدید"));
    bar->addAction(add);
    layout->addWidget(bar);
    auto* iconBar = new OrvaneSubPageAppBar(QStringLiteral("اشخاص"));
    auto* icon = new QToolButton;
    iconBar->addAction(icon);
    layout->addWidget(iconBar);
    layout->addStretch(1);
    page.show();
    auto* title = bar->findChild<QLabel*>(OrvaneSubPageAppBar::kTitleObjectName);
    for (const int width : {1824, 1000}) {
        SCOPED_TRACE(width);
        page.resize(width, 300);
        processEvents();
        const int aside = std::max(0, (width - kTableListWidth) / 2);
        // Right to left: the title at the right, the action at the left.
        EXPECT_EQ(add->geometry().left(), aside + 16);
        // Its padding's 4, and room for its focus ring outside it.
        EXPECT_EQ(icon->geometry().left(), aside + 4 + FocusRing::kGap + FocusRing::kStroke);
        EXPECT_EQ(bar->width() - 1 - title->geometry().right(), aside + 16);
    }
    // Over a page's centred column, the column's width; or the width it is given.
    auto* column = new ResponsiveCenter(new QLabel(QStringLiteral("فهرست")), 720);
    layout->addWidget(column);
    page.resize(1800, 300);
    processEvents();
    page.resize(1824, 300);
    processEvents();
    EXPECT_EQ(add->geometry().left(), (1824 - 720) / 2 + 16);
    bar->setContentMaxWidth(900);
    processEvents();
    EXPECT_EQ(add->geometry().left(), (1824 - 900) / 2 + 16);
}

// Over a list whose column widens for its table rows on an expanded window, the header keeps to
// the wider column there, and to the narrow one below the expanded width.
TEST_F(SubPageAppBarTest, AListsWiderColumnOnAnExpandedWindowWidensTheHeader)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new OrvaneSubPageAppBar(QStringLiteral("فاکتورهای دریافتی"));
    layout->addWidget(bar);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    new QVBoxLayout(inner);
    scroll->setWidget(inner);
    ResponsiveScrollPadding::install(scroll, 720, QMargins(16, 16, 16, 16))
        ->setExpandedMaxWidth(1200);
    layout->addWidget(scroll, 1);
    page.show();
    auto* title = bar->findChild<QLabel*>(OrvaneSubPageAppBar::kTitleObjectName);
    ASSERT_NE(title, nullptr);
    const struct
    {
        int width, column;
    } cases[] = {{1280, 1200}, {1920, 1200}, {900, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 600);
        processEvents(3);
        EXPECT_EQ(bar->width() - 1 - title->geometry().right(),
                  std::max(0, (c.width - c.column) / 2) + 16);
    }
}

// A title longer than the room beside a text action ends in an ellipsis inside its own box
// instead of running under the action; the bar still tells its whole title, and a window with
// room shows it whole.
TEST_F(SubPageAppBarTest, ALongTitleEndsInAnEllipsisBesideTheActions)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString whole = QStringLiteral("حساب‌های صندوق و بانک");
    auto* bar = new OrvaneSubPageAppBar(whole);
    auto* add = new QPushButton(QStringLiteral("افزودن حساب"));
    bar->addAction(add);
    layout->addWidget(bar);
    layout->addStretch(1);
    page.show();
    auto* title = bar->findChild<QLabel*>(OrvaneSubPageAppBar::kTitleObjectName);
    ASSERT_NE(title, nullptr);
    for (const int width : {320, 1000}) {
        SCOPED_TRACE(width);
        page.resize(width, 300);
        processEvents();
        EXPECT_FALSE(title->geometry().intersects(add->geometry()));
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()),
                  title->contentsRect().width())
            << title->text().toStdString();
        EXPECT_EQ(bar->title(), whole);
        EXPECT_EQ(title->accessibleName(), whole);
        EXPECT_EQ(title->text() == whole, width == 1000) << title->text().toStdString();
    }
    bar->setTitle(QStringLiteral("بانک"));
    processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("بانک"));
}

// A column shown only once its data has come has not been laid out for the window yet: the bar
// still keeps to the width it will take (the lines' grid on a wide window), not its narrow one.
TEST_F(SubPageAppBarTest, AColumnNotYetShownGivesTheWidthItWillTake)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new OrvaneSubPageAppBar(QStringLiteral("برگشت از فروش جدید"));
    layout->addWidget(bar);
    auto* form = new QWidget;
    auto* column = new ResponsiveCenter(new QLabel(QStringLiteral("فرم")), 900, form);
    column->setExpandedMaxWidth(1200);
    form->hide();
    layout->addWidget(form, 1);
    page.resize(1280, 400);
    page.show();
    processEvents();
    auto* title = bar->findChild<QLabel*>(OrvaneSubPageAppBar::kTitleObjectName);
    EXPECT_EQ(bar->width() - 1 - title->geometry().right(), (1280 - 1200) / 2 + 16);
}

// A record form's header stands over its card: the title as far in from the card's edge as it would
// be from the window's, also when the card is made only once the record has come.
TEST_F(SubPageAppBarTest, ARecordFormsHeaderKeepsToItsCard)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar =
        new OrvaneSubPageAppBar(QStringLiteral("ویرایش طرف‌حساب"), nullptr, &page);
    layout->addWidget(bar);
    page.resize(1920, 600);
    page.show();
    processEvents();
    // The record came: the form takes the loading view's place, without a new size.
    auto* body = new QLabel(QStringLiteral("نام"));
    QScrollArea* form = RecordForm::framed(
        body, {QStringLiteral("form-scroll"), QStringLiteral("form-card"), 720}, &page);
    layout->addWidget(form, 1);
    processEvents(3);
    auto* card = page.findChild<QWidget*>(QStringLiteral("form-card"));
    auto* title = bar->findChild<QLabel*>(OrvaneSubPageAppBar::kTitleObjectName);
    ASSERT_TRUE(card && title);
    const auto titleInFromCard = [&] {
        const int cardEnd = card->mapTo(&page, QPoint(card->width() - 1, 0)).x();
        return cardEnd - title->mapTo(&page, QPoint(title->width() - 1, 0)).x();
    };
    EXPECT_EQ(titleInFromCard(), 16) << "as the form came";
    for (const int width : {1280, 1920}) {
        SCOPED_TRACE(width);
        page.resize(width, 600);
        processEvents(3);
        EXPECT_EQ(titleInFromCard(), 16);
    }
}

} // namespace
} // namespace orvane
