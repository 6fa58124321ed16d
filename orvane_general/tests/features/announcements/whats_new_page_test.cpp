// The what's-new page over a scripted hub: which body it shows, the "new" tags of one visit, what
// it marks seen, its failure and retry, and the cards' types, dates and links.

#include "features/announcements/announcements_fixture.h"
#include "features/announcements/whats_new_page.h"
#include "support/list_rows.h"
#include "widgets/error_state_view.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QAbstractButton>
#include <QTest>

namespace orvane::announcements_test {
namespace {

using testing::driveUntil;

// Goes through the same JSON parsing as the hub's items, so the state in the table test is made as
// the real one is.
Announcement item(const char* id, const char* publishedAt)
{
    return Announcement::fromJson(
        announcementJson(QString::fromLatin1(id), QString::fromLatin1(publishedAt)));
}

TEST(WhatsNewBodyTest, progressEmptyErrorOrList)
{
    AnnouncementsState none;
    AnnouncementsState failedFirst = none;
    // Failed with `loaded` still false: no fetch has ever succeeded. The next state differs just
    // in `loaded`, which is what separates the error body from the empty one.
    failedFirst.failed = true;
    AnnouncementsState failedAfterSuccess = failedFirst;
    failedAfterSuccess.loaded = true;
    AnnouncementsState some;
    some.announcements = {item("1", "2025-01-01T00:00:00Z")};
    AnnouncementsState someFailed = some;
    someFailed.failed = true;
    struct Case
    {
        const char* name;
        AnnouncementsState state;
        bool loading;
        WhatsNewBody body;
    };
    // Read together, the cases give an order of precedence. Items to show win over loading and
    // failure; with none, loading shows progress; after that a failure shows the error, but just
    // when nothing was ever loaded; what remains is empty.
    const Case cases[] = {
        {"loading, nothing yet", none, true, WhatsNewBody::progress},
        {"loading after a failure", failedFirst, true, WhatsNewBody::progress},
        {"nothing published", none, false, WhatsNewBody::empty},
        {"the only fetch failed", failedFirst, false, WhatsNewBody::error},
        {"failed after a success", failedAfterSuccess, false, WhatsNewBody::empty},
        {"shown while reloading", some, true, WhatsNewBody::list},
        {"kept after a failure", someFailed, false, WhatsNewBody::list},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whatsNewBodyFor(c.state, c.loading), c.body) << c.name;
}

class WhatsNewPageTest : public AnnouncementsFixture
{
protected:
    // The page was built on the base class's container, so it goes before the base destructor
    // drops that container.
    ~WhatsNewPageTest() override { page.reset(); }

    // The hub's answer and the last-seen moment have to be in place before this call, since the
    // page loads by itself when it opens.
    WhatsNewPage& open()
    {
        page = std::make_unique<WhatsNewPage>(*container);
        page->resize(800, 900);
        page->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a reference. A load that never ends is reported and the test goes on.
        EXPECT_TRUE(driveUntil([&] { return !page->isLoading(); }));
        testing::processEvents();
        return *page;
    }
    PagedListView* list() const { return page->findChild<PagedListView*>(WhatsNewPage::kRowsKey); }
    QModelIndex row(const QString& id) const
    {
        return list()->indexOfKey(AnnouncementRowDelegate::key(id));
    }
    // The ids of the painted rows with the part `key`.
    QStringList withPart(const QString& key) const
    {
        QStringList ids;
        // A hidden list still has its model, so without this check rows the user can't see would
        // be counted.
        if (!list()->isVisibleTo(page.get()))
            return ids;
        for (int i = 0; i < list()->model()->rowCount(); ++i) {
            const QModelIndex index = list()->model()->index(i, 0);
            // The delegate paints its rows, so a tag or link line is no child widget to look for.
            // The index lists the keys of the parts its row has; the id is the row's key without
            // its prefix, "announcement-b" giving "b".
            if (index.data(PagedListView::kPartKeysRole).toStringList().contains(key))
                ids << index.data(PagedListView::kKeyRole)
                           .toString()
                           .mid(QStringLiteral("announcement-").size());
        }
        // Sorted so that tests compare which rows have the part, whatever their order; cards()
        // keeps the list's order instead.
        ids.sort();
        return ids;
    }
    QStringList tagged() const { return withPart(AnnouncementRowDelegate::kNewTagKey); }
    QStringList cards() const
    {
        QStringList keys;
        if (list() && list()->isVisibleTo(page.get()))
            for (int i = 0; i < list()->model()->rowCount(); ++i)
                keys << list()->model()->index(i, 0).data(PagedListView::kKeyRole).toString();
        return keys;
    }

    std::unique_ptr<WhatsNewPage> page;
};

TEST_F(WhatsNewPageTest, theNewOnesKeepTheirTagForTheVisitWhileTheBellDrops)
{
    // Of the three items, "b" and "c" are later than 1 February and "a" is earlier, hence two
    // tags.
    lastSeenAt(QStringLiteral("2025-02-01T00:00:00Z"));
    answer({announcementJson("c", "2025-02-20T08:00:00Z"),
            announcementJson("b", "2025-02-10T08:00:00Z"),
            announcementJson("a", "2025-01-15T08:00:00Z")});
    open();
    EXPECT_EQ(page->shownBody(), WhatsNewBody::list);
    EXPECT_EQ(cards(), (QStringList{"announcement-c", "announcement-b", "announcement-a"}))
        << "the server's order";
    EXPECT_EQ(tagged(), (QStringList{"b", "c"}));
    // Marking seen finishes after the page has opened, so the test waits for it. The stored moment
    // is then that of "c", the first item.
    ASSERT_TRUE(driveUntil([&] { return state().unreadCount() == 0; })) << "all marked seen";
    EXPECT_EQ(preferences().getText(AnnouncementsController::kLastSeenKey),
              QStringLiteral("2025-02-20T08:00:00.000Z"));
    // Lets the page take in the changed state. Tags worked out from the current last-seen moment
    // would disappear here.
    testing::processEvents();
    EXPECT_EQ(tagged(), (QStringList{"b", "c"})) << "still tagged while the page stays open";

    // The first page has to be gone before the next is opened, so this is a new visit. It starts
    // from the stored 20 February, and none of the three items is later than that.
    page.reset();
    open();
    EXPECT_TRUE(tagged().isEmpty()) << "a second visit has nothing new";
}

TEST_F(WhatsNewPageTest, aFirstItemThatIsNotTheNewestLeavesLaterOnesUnread)
{
    lastSeenAt(QStringLiteral("2025-02-01T00:00:00Z"));
    // The first item is the older one. Its date, 5 February, becomes the last-seen moment, so the
    // item of 25 February stays unread and the count is 1, although both were tagged on opening.
    answer({announcementJson("pinned", "2025-02-05T00:00:00Z"),
            announcementJson("later", "2025-02-25T00:00:00Z")});
    open();
    EXPECT_EQ(tagged(), (QStringList{"later", "pinned"}));
    ASSERT_TRUE(driveUntil([&] {
        return preferences().getText(AnnouncementsController::kLastSeenKey) ==
               QStringLiteral("2025-02-05T00:00:00.000Z");
    }));
    EXPECT_EQ(state().unreadCount(), 1);
}

TEST_F(WhatsNewPageTest, aFreshInstallationTagsNothingPublishedBefore)
{
    // No last-seen moment is stored beforehand. The fake clock's noon on 1 March takes its place,
    // and an item of 28 February lies before it.
    answer({announcementJson("old", "2025-02-28T00:00:00Z")});
    open();
    EXPECT_TRUE(tagged().isEmpty());
    EXPECT_EQ(preferences().getText(AnnouncementsController::kLastSeenKey),
              QStringLiteral("2025-03-01T12:00:00.000Z"))
        << "the clock's moment is stored";
}

TEST_F(WhatsNewPageTest, failureShowsTheErrorOnlyWithNothingToShowAndTheRetryLoadsAgain)
{
    // Set before opening, so the very first fetch fails and there is no earlier list to fall back
    // on.
    fail();
    open();
    EXPECT_EQ(page->shownBody(), WhatsNewBody::error);
    auto* error = page->findChild<ErrorStateView*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), WhatsNewPage::kErrorText);

    answer({});
    auto* retry = error->findChild<QAbstractButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    // Opening made the first fetch and the button the second. The count rises when the request
    // reaches the server, so the end of loading has to be awaited as well.
    ASSERT_TRUE(driveUntil([&] { return fetches() == 2 && !page->isLoading(); }));
    EXPECT_EQ(page->shownBody(), WhatsNewBody::empty);

    answer({announcementJson("x", "2025-02-20T08:00:00Z")});
    // The key press goes to the page, so the page is made active and given the focus first.
    page->activateWindow();
    page->setFocus();
    QTest::keyClick(page.get(), Qt::Key_F5);
    ASSERT_TRUE(driveUntil([&] { return fetches() == 3; })) << "F5 loads again";
    // F5 during a load is ignored: the next one waits until this one is over.
    EXPECT_TRUE(
        driveUntil([&] { return cards() == QStringList{"announcement-x"} && !page->isLoading(); }));

    // A later failure keeps the list on screen.
    fail();
    QTest::keyClick(page.get(), Qt::Key_F5);
    // `failed` is awaited too, since the server counts the request before the page has its reply.
    ASSERT_TRUE(driveUntil([&] { return fetches() == 4 && state().failed; }));
    testing::processEvents();
    EXPECT_TRUE(state().failed);
    EXPECT_EQ(page->shownBody(), WhatsNewBody::list);
    EXPECT_EQ(cards(), QStringList{"announcement-x"});
}

TEST_F(WhatsNewPageTest, onlyAnInAppLinkMakesTheCardOpenIt)
{
    struct Case
    {
        const char* id;
        std::optional<QString> link;
        bool opens;
    };
    // A link opens when it starts with exactly one slash. Two slashes, no slash, a full web
    // address and no link at all leave the card without an action.
    const Case cases[] = {
        {"route", QStringLiteral("/products"), true},
        {"withid", QStringLiteral("/cheques/5"), true},
        {"twoslashes", QStringLiteral("//evil.example/x"), false},
        {"noslash", QStringLiteral("products"), false},
        {"web", QStringLiteral("https://evil.example"), false},
        {"none", std::nullopt, false},
    };
    std::vector<Json> items;
    for (const Case& c : cases)
        items.push_back(
            announcementJson(QString::fromLatin1(c.id), "2025-02-20T08:00:00Z", "notice", c.link));
    answer(items);
    open();
    // The line offering to open is read once for the whole list; it has to be there for exactly
    // the rows whose click moves the router.
    const QStringList opening = withPart(AnnouncementRowDelegate::kOpenLineKey);
    for (const Case& c : cases) {
        const QString key = AnnouncementRowDelegate::key(QString::fromLatin1(c.id));
        ASSERT_TRUE(row(QString::fromLatin1(c.id)).isValid()) << c.id;
        EXPECT_EQ(opening.contains(QString::fromLatin1(c.id)), c.opens) << c.id;
        const QString before = router->location();
        ASSERT_TRUE(testing::clickShownRow(key, page.get())) << c.id;
        // The router moves within the click; a row that opens nothing leaves it where it was
        // once what the click queued has run.
        driveUntil([&] { return !c.opens || router->location() != before; });
        testing::processEvents();
        EXPECT_EQ(router->location(), c.opens ? *c.link : before) << c.id;
        // Back to the start, so the next case begins away from its own target and a move can be
        // seen.
        if (router->location() != before)
            router->go(QStringLiteral("/home"));
        testing::processEvents();
    }
}

// A web link in a body is a button of its row, which hands it to the link opener; a link of
// another scheme is not opened.
TEST_F(WhatsNewPageTest, aWebLinkInTheBodyOpensAndNoOther)
{
    QStringList opened;
    // From here the fixture's opener adds each link it is handed to this local list.
    openedLinks = &opened;
    Json web = announcementJson(QStringLiteral("web"), "2025-02-20T08:00:00Z");
    // The body is replaced by one with a Markdown link, since the default text has none.
    web["body_fa"] = "برای دیدن [راهنما](https://orvane.example/help) را بزنید.";
    Json other = announcementJson(QStringLiteral("other"), "2025-02-19T08:00:00Z");
    other["body_fa"] = "این [پیوند](ftp://orvane.example/file) باز نمی‌شود.";
    answer({web, other});
    open();
    struct Case
    {
        const char* id;
        QString link;
        QStringList opened;
    };
    const Case cases[] = {
        {"web",
         QStringLiteral("https://orvane.example/help"),
         {QStringLiteral("https://orvane.example/help")}},
        {"other", QStringLiteral("ftp://orvane.example/file"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so a link opened by the first is not taken for one opened by the
        // second.
        opened.clear();
        const QString key = AnnouncementRowDelegate::key(QString::fromLatin1(c.id));
        // The click has to succeed for the ftp link as well. Its empty list then means that the
        // press was not passed on, not that there was nothing to press.
        ASSERT_TRUE(testing::clickShownRowButton(key, AnnouncementRowDelegate::kLinkPrefix + c.link,
                                                 page.get()));
        testing::processEvents();
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(WhatsNewPageTest, eachTypeHasItsLabelAndColourAndTheDateIsJalali)
{
    // "anything" is not a type with a look of its own and falls back to the notice label and the
    // secondary colour. Noon UTC on 20 March 2024 is the first day of the Jalali year 1403, hence
    // 1403/01/01.
    answer({announcementJson("f", "2024-03-20T12:00:00Z", "feature"),
            announcementJson("x", "2024-03-20T12:00:00Z", "fix"),
            announcementJson("n", "2024-03-20T12:00:00Z", "anything")});
    open();
    // The expected colours come from the theme in force, so a change of palette does not break the
    // test.
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    struct Case
    {
        const char* id;
        QString label;
        QColor color;
    };
    const Case cases[] = {
        {"f", QStringLiteral("ویژگی جدید"), scheme.primary},
        {"x", QStringLiteral("رفع اشکال"), scheme.tertiary},
        {"n", QStringLiteral("اطلاعیه"), scheme.secondary},
    };
    for (const Case& c : cases) {
        const QModelIndex shown = row(QString::fromLatin1(c.id));
        ASSERT_TRUE(shown.isValid()) << c.id;
        EXPECT_EQ(shown.data(AnnouncementRowDelegate::kTypeRole).toString(), c.label) << c.id;
        EXPECT_EQ(shown.data(AnnouncementRowDelegate::kTypeColorRole).value<QColor>(), c.color)
            << c.id;
        EXPECT_EQ(shown.data(AnnouncementRowDelegate::kDateRole).toString(),
                  QStringLiteral("1403/01/01"))
            << c.id;
    }
}

} // namespace
} // namespace orvane::announcements_test
