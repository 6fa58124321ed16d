// The long-list view: only the rows in view are painted, the rows follow the list page by page,
// the footer rides after the last row, the next page is asked for near the end, clicks and keys
// choose rows or press the buttons drawn on them, and a row's menu opens where it was asked for.

#include "catalog/models/product.h"
#include "platform/testing/sync_await.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orvane {
namespace {

using testing::processEvents;

struct Record
{
    qint64 id = 0;
    QString text;
    friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> records(qint64 from, qint64 to, const QString& text = QStringLiteral("ردیف"))
{
    std::vector<Record> list;
    for (qint64 id = from; id <= to; ++id)
        list.push_back({id, text});
    return list;
}

constexpr int kRowHeight = 40;

// Rows 40 high with a 30-wide "menu" button at their end; remembers which rows it painted.
class CountingDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;
    mutable std::set<int> painted;
    mutable bool askedWithoutRow = false;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, kRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painted.insert(index.row());
        painter->fillRect(option.rect.adjusted(0, 0, 0, -1), Qt::gray);
    }
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        // A real delegate reads its row's record here.
        if (!index.isValid())
            askedWithoutRow = true;
        const QRect end(option.rect.left() + 5, option.rect.top() + 5, 30, 30);
        return {RowButton{QStringLiteral("menu"), end, QStringLiteral("بیشتر")}};
    }
    QString menuButton() const override { return QStringLiteral("menu"); }
};

class PagedListViewTest : public ::testing::Test
{
protected:
    PagedListViewTest()
    {
        view.setModel(&rows);
        view.setItemDelegate(delegate);
        view.setLayoutDirection(Qt::RightToLeft);
        view.resize(300, 400);
    }

    void show(std::vector<Record> list)
    {
        rows.setItems(list);
        view.show();
        processEvents(3);
    }
    QPoint centreOf(int row) { return view.visualRect(rows.index(row)).center(); }

    PagedRowsModel<Record> rows{
        [](const Record& record) { return QStringLiteral("row-%1").arg(record.id); },
        [](const Record& record, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(record.text) : QVariant();
        }};
    PagedListView view;
    CountingDelegate* delegate = new CountingDelegate(&view);
};

TEST_F(PagedListViewTest, PaintsOnlyTheRowsInViewHoweverLongTheList)
{
    show(records(1, 10'000));
    for (const int top : {0, 200'000, view.verticalScrollBar()->maximum()}) {
        SCOPED_TRACE(top);
        view.verticalScrollBar()->setValue(top);
        delegate->painted.clear();
        view.viewport()->repaint();
        const int value = view.verticalScrollBar()->value();
        ASSERT_FALSE(delegate->painted.empty());
        EXPECT_LE(delegate->painted.size(), size_t(400 / kRowHeight + 2));
        EXPECT_EQ(*delegate->painted.begin(), value / kRowHeight);
    }
    EXPECT_EQ(view.indexOfKey(QStringLiteral("row-7777")), rows.index(7776));
    EXPECT_FALSE(view.indexOfKey(QStringLiteral("row-10001")).isValid());
}

TEST_F(PagedListViewTest, RowsFollowTheListPageByPage)
{
    struct Step
    {
        const char* what;
        std::vector<Record> list;
        bool startsOver;
        int inserted;   // rows added after those shown
        int changedRow; // the one row changed in place, or -1
    };
    std::vector<Record> changed = records(1, 40);
    changed[7].text = QStringLiteral("عوض شد");
    const Step steps[] = {
        {"the first page", records(1, 20), true, 0, -1},
        {"a further page", records(1, 40), false, 20, -1},
        {"the same again", records(1, 40), false, 0, -1},
        {"one record changed", changed, false, 0, 7},
        {"a shorter list", records(1, 20), true, 0, -1},
        {"other records", records(501, 520), true, 0, -1},
        {"nothing", {}, true, 0, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy dataChanged(&rows, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(rows.setItems(step.list), step.startsOver);
        EXPECT_EQ(reset.size(), step.startsOver ? 1 : 0);
        if (step.inserted > 0) {
            ASSERT_EQ(inserted.size(), 1);
            EXPECT_EQ(inserted[0][1].toInt(), int(step.list.size()) - step.inserted);
            EXPECT_EQ(inserted[0][2].toInt(), int(step.list.size()) - 1);
        } else {
            EXPECT_EQ(inserted.size(), 0);
        }
        if (step.changedRow >= 0) {
            ASSERT_EQ(dataChanged.size(), 1);
            EXPECT_EQ(dataChanged[0][0].toModelIndex().row(), step.changedRow);
        } else {
            EXPECT_EQ(dataChanged.size(), 0);
        }
        EXPECT_EQ(rows.items(), step.list);
    }
}

// A record that counts how often rows compare it.
struct CountedRecord
{
    qint64 id = 0;
    QString text;
    static inline int compared = 0;
    friend bool operator==(const CountedRecord& a, const CountedRecord& b)
    {
        ++compared;
        return a.id == b.id && a.text == b.text;
    }
};

std::vector<CountedRecord> counted(qint64 from, qint64 to)
{
    std::vector<CountedRecord> list;
    for (qint64 id = from; id <= to; ++id)
        list.push_back({id, QStringLiteral("ردیف")});
    return list;
}

// The list's states share their pages: the rows take the pages they already show as they are,
// so a further page only inserts its rows and an edit looks only at the page it changed.
TEST(PagedRowsModelTest, RowsLookOnlyAtThePagesTheyDoNotShowYet)
{
    PagedRowsModel<CountedRecord> rows(
        [](const CountedRecord& record) { return QStringLiteral("row-%1").arg(record.id); },
        [](const CountedRecord& record, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(record.text) : QVariant();
        });
    QStringList complaints;
    static QStringList* heard = nullptr;
    heard = &complaints;
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            heard->append(message);
        });
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);

    const PagedItems<CountedRecord> first(counted(1, 500));
    const PagedItems<CountedRecord> second = first.appended(counted(501, 520));
    CountedRecord renamed = second[510];
    renamed.text = QStringLiteral("عوض شد");
    const PagedItems<CountedRecord> third = second.updated(renamed);
    const PagedItems<CountedRecord> fourth =
        third.updated(CountedRecord{3, QStringLiteral("عوض شد")});
    struct Step
    {
        const char* what;
        PagedItems<CountedRecord> list;
        bool startsOver;
        int inserted;
        int changedRow;   // or -1
        int mostCompared; // records compared at most
    };
    const Step steps[] = {
        {"the first page", first, true, 0, -1, 0},
        {"a further page", second, false, 20, -1, 0},
        {"the same list again", second, false, 0, -1, 0},
        {"a record of the last page changed", third, false, 0, 510, 20},
        {"a record of the first page changed", fourth, false, 0, 2, 500},
        {"page 1 again", PagedItems<CountedRecord>(counted(1, 500)), true, 0, -1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy dataChanged(&rows, &QAbstractItemModel::dataChanged);
        CountedRecord::compared = 0;
        EXPECT_EQ(rows.setItems(step.list), step.startsOver);
        const int compared = CountedRecord::compared;
        EXPECT_LE(compared, step.mostCompared);
        EXPECT_EQ(reset.size(), step.startsOver ? 1 : 0);
        EXPECT_EQ(inserted.size(), step.inserted > 0 ? 1 : 0);
        if (step.inserted > 0) {
            EXPECT_EQ(inserted[0][1].toInt(), int(step.list.size()) - step.inserted);
            EXPECT_EQ(inserted[0][2].toInt(), int(step.list.size()) - 1);
        }
        ASSERT_EQ(dataChanged.size(), step.changedRow >= 0 ? 1 : 0);
        if (step.changedRow >= 0)
            EXPECT_EQ(dataChanged[0][0].toModelIndex().row(), step.changedRow);
        EXPECT_EQ(rows.rowCount(), int(step.list.size()));
        for (const int row : {0, int(step.list.size()) - 1})
            EXPECT_EQ(rows.data(rows.index(row), Qt::DisplayRole).toString(),
                      step.list[size_t(row)].text);
    }
    qInstallMessageHandler(before);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(QLatin1Char('\n')).toStdString();
}

// Every change a product list goes through, under Qt's model tester: a fault it reports (rows
// announced in the wrong place, data that moves while rows are inserted) is a fault of every
// paged list, since they all show their rows through this model.
TEST(PagedRowsModelTest, TheModelTesterFindsNothingAsAProductListIsFilledGrownFilteredAndReset)
{
    const QStringList names = {
        QStringLiteral("شیر کم‌چرب ۱ لیتری"),
        QStringLiteral("ماست پرچرب"),
        QStringLiteral("پنیر لیقوان"),
        QStringLiteral("کره حیوانی"),
        QStringLiteral("نان سنگک"),
        QStringLiteral("چای سیاه ۵۰۰ گرمی"),
    };
    const auto products = [&](qint64 from, qint64 to) {
        std::vector<Product> list;
        for (qint64 id = from; id <= to; ++id) {
            Product product;
            product.id = id;
            product.type = ProductType::goods;
            product.name = QStringLiteral("%1 (%2)").arg(names[int(id % names.size())]).arg(id);
            product.unit = QStringLiteral("عدد");
            product.salePrice = 125'000 * id;
            product.trackStock = id % 3 == 0;
            product.stockQuantity =
                product.trackStock ? std::optional<double>(id % 7) : std::nullopt;
            product.isLowStock = product.trackStock && id % 7 < 2;
            list.push_back(product);
        }
        return list;
    };
    const auto matching = [](const PagedItems<Product>& list, const QString& word) {
        std::vector<Product> found;
        for (const Product& product : list)
            if (product.name.contains(word))
                found.push_back(product);
        return PagedItems<Product>(found);
    };
    PagedRowsModel<Product> rows(
        [](const Product& product) { return QStringLiteral("product-row-%1").arg(product.id); },
        [](const Product& product, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return product.name;
            case Qt::ToolTipRole:
                return QStringLiteral("%1، %2 ریال").arg(product.name).arg(product.salePrice);
            case Qt::AccessibleTextRole:
                return product.isLowStock ? product.name + QStringLiteral("، رو به اتمام")
                                          : product.name;
            case PagedListView::kPartKeysRole:
                return QStringList{QStringLiteral("product-edit-%1").arg(product.id)};
            case PagedListView::kFirstFreeRole:
                return product.unit;
            default:
                return {};
            }
        });
    QStringList complaints;
    static QStringList* heard = nullptr;
    heard = &complaints;
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            heard->append(message);
        });
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);

    const PagedItems<Product> firstPage(products(1, 30));
    const PagedItems<Product> twoPages = firstPage.appended(products(31, 60));
    Product repriced = twoPages[44];
    repriced.salePrice += 10'000;
    repriced.isLowStock = true;
    const PagedItems<Product> edited = twoPages.updated(repriced);
    const PagedItems<Product> threePages = edited.appended(products(61, 75));
    struct Step
    {
        const char* what;
        PagedItems<Product> list;
    };
    const Step steps[] = {
        {"the first page", firstPage},
        {"a further page", twoPages},
        {"a product repriced in place", edited},
        {"a third page", threePages},
        {"a search that narrows the list", matching(threePages, QStringLiteral("پنیر"))},
        {"the search narrowed further", matching(threePages, QStringLiteral("پنیر لیقوان (3"))},
        {"a search that finds nothing", PagedItems<Product>()},
        {"nothing again", PagedItems<Product>()},
        {"the search cleared", firstPage},
        {"a product deleted", firstPage.removed(qint64(12))},
        {"a deleted product and a further page at once",
         firstPage.removed(qint64(12)).appended(products(31, 60))},
        {"a new product on top", twoPages.prepended(products(200, 200))},
        {"the list grown by a page with a product of the shown pages edited",
         twoPages.updated(repriced).appended(products(61, 90))},
        {"a switch of business: another shop's list", PagedItems<Product>(products(1000, 1010))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rows.setItems(step.list);
        ASSERT_EQ(rows.rowCount(), int(step.list.size()));
        for (int row = 0; row < rows.rowCount(); ++row) {
            const Product& product = step.list[size_t(row)];
            const QModelIndex index = rows.index(row);
            EXPECT_EQ(index.data(PagedListView::kKeyRole).toString(),
                      QStringLiteral("product-row-%1").arg(product.id));
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(),
                      QStringLiteral("%1، %2 ریال").arg(product.name).arg(product.salePrice));
        }
        EXPECT_TRUE(complaints.isEmpty()) << complaints.join(QLatin1Char('\n')).toStdString();
        complaints.clear();
    }
    qInstallMessageHandler(before);
}

TEST_F(PagedListViewTest, TheFooterRidesAfterTheLastRowAndTheRangeMakesRoomForIt)
{
    auto* footer = new QWidget;
    footer->setFixedHeight(50);
    view.setFooter(footer);
    view.setBottomPadding(10);
    show(records(1, 30));
    QScrollBar* bar = view.verticalScrollBar();
    const int viewport = view.viewport()->height();
    struct Case
    {
        const char* what;
        int footerHeight; // 0: hidden
    };
    for (const Case c : {Case{"as made", 50}, Case{"grown", 80}, Case{"hidden", 0}}) {
        SCOPED_TRACE(c.what);
        if (c.footerHeight > 0)
            footer->setFixedHeight(c.footerHeight);
        footer->setVisible(c.footerHeight > 0);
        view.updateGeometry();
        processEvents(3);
        // The rows, the footer and the padding: all of it can be scrolled to.
        EXPECT_EQ(bar->maximum(), 30 * kRowHeight + c.footerHeight + 10 - viewport);
        bar->setValue(bar->maximum());
        processEvents();
        const QRect last = view.visualRect(rows.index(29));
        EXPECT_EQ(last.bottom() + 1 + c.footerHeight + 10, viewport);
        if (c.footerHeight > 0) {
            EXPECT_EQ(footer->geometry(),
                      QRect(0, last.bottom() + 1, view.viewport()->width(), c.footerHeight));
            EXPECT_TRUE(footer->isVisible());
        }
        bar->setValue(0);
        processEvents();
        if (c.footerHeight > 0)
            EXPECT_EQ(footer->y(), 30 * kRowHeight) << "scrolled with the rows";
    }
}

// Counts the resizes of a widget.
class ResizeCounter final : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Resize ? 1 : 0;
        return false;
    }
};

TEST_F(PagedListViewTest, RowsThatFitWithAFooterThatDoesNotSettleWithTheBarShown)
{
    auto* footer = new QWidget;
    footer->setFixedHeight(50);
    view.setFooter(footer);
    show(records(1, 9)); // 360 of about 400: only the footer overflows
    ASSERT_LE(9 * kRowHeight, view.viewport()->height());
    ASSERT_GT(9 * kRowHeight + 50, view.viewport()->height());

    ResizeCounter resizes;
    view.viewport()->installEventFilter(&resizes);
    processEvents(20);
    EXPECT_EQ(resizes.count, 0) << "the bar kept coming and going";
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 9 * kRowHeight + 50 - view.viewport()->height());

    // Rows enough to overflow on their own keep the bar; rows that leave room for the footer too
    // lose it.
    for (const auto& [count, shown] : {std::pair{30, true}, std::pair{3, false}}) {
        SCOPED_TRACE(count);
        rows.setItems(records(1, count));
        processEvents(5);
        resizes.count = 0;
        processEvents(20);
        EXPECT_EQ(resizes.count, 0);
        EXPECT_EQ(bar->isVisible(), shown);
    }
}

TEST_F(PagedListViewTest, AsksForMoreOnlyWhenScrolledNearTheEnd)
{
    show(records(1, 100));
    view.setLoadMoreDistance(200);
    QSignalSpy nearEnd(&view, &PagedListView::nearEnd);
    QScrollBar* bar = view.verticalScrollBar();
    struct Step
    {
        int fromEnd;
        int asked;
    };
    for (const Step step : {Step{1000, 0}, Step{201, 0}, Step{199, 1}, Step{0, 2}}) {
        bar->setValue(bar->maximum() - step.fromEnd);
        EXPECT_EQ(nearEnd.size(), step.asked) << step.fromEnd;
    }
}

TEST_F(PagedListViewTest, ClicksAndKeysChooseRowsOrPressTheirButtons)
{
    show(records(1, 5));
    QSignalSpy chosen(&view, &PagedListView::rowChosen);
    QSignalSpy pressed(&view, &PagedListView::buttonPressed);
    const auto chosenRows = [&] {
        std::vector<int> list;
        for (const QList<QVariant>& signal : chosen)
            list.push_back(signal[0].toModelIndex().row());
        chosen.clear();
        return list;
    };

    // A click on a row chooses it; on its button it presses the button, at the button's place.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(chosenRows(), std::vector<int>{2});
    const QRect button = view.buttonRect(rows.index(1), QStringLiteral("menu"));
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_TRUE(chosenRows().empty());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(pressed[0][1].toString(), QStringLiteral("menu"));
    EXPECT_EQ(pressed[0][2].toRect(), button);
    pressed.clear();

    // Pressed on one row and let go on another: nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centreOf(0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_TRUE(chosenRows().empty());

    // The keyboard: arrows move, Enter and Space choose, the menu key presses the row's menu.
    view.setFocus(Qt::TabFocusReason);
    view.setCurrentIndex(rows.index(0));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(chosenRows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(view.showsFocusRing());
    QTest::keyClick(&view, Qt::Key_Menu);
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toModelIndex().row(), 2);

    // A list whose rows are not buttons: clicks choose nothing, Enter still does.
    view.setChoosesOnClick(false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(4));
    EXPECT_TRUE(chosenRows().empty());
    EXPECT_FALSE(view.showsFocusRing()) << "a pointer press hides the ring";
    QTest::keyClick(&view, Qt::Key_Enter);
    EXPECT_EQ(chosenRows(), std::vector<int>{4});
}

// Enter opens the current row wherever the list's focus came from: unless a click put it there,
// a current row shows the ring (a page that opens on its rows, a dialog closed back onto them).
TEST_F(PagedListViewTest, AFocusGivenOntoACurrentRowShowsItsRingUnlessAClickGaveIt)
{
    show(records(1, 3));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    struct Case
    {
        const char* name;
        Qt::FocusReason reason;
        bool currentRow;
        bool ring;
    };
    for (const Case& c : {Case{"by the program", Qt::OtherFocusReason, true, true},
                          Case{"by the program, no row", Qt::OtherFocusReason, false, false},
                          Case{"by a click", Qt::MouseFocusReason, true, false},
                          Case{"by Tab", Qt::TabFocusReason, true, true}}) {
        SCOPED_TRACE(c.name);
        view.clearFocus();
        view.setCurrentIndex(c.currentRow ? rows.index(1) : QModelIndex());
        view.setFocus(c.reason);
        processEvents();
        ASSERT_TRUE(view.hasFocus());
        EXPECT_EQ(view.showsFocusRing(), c.ring);
    }
}

TEST_F(PagedListViewTest, TooltipsNameTheButtonUnderThePointerAndNothingBelowTheRows)
{
    show(records(1, 2));
    const QRect button = view.buttonRect(rows.index(1), QStringLiteral("menu"));
    ASSERT_FALSE(button.isEmpty());
    const QPoint belowTheRows(view.viewport()->width() / 2, view.viewport()->height() - 10);
    ASSERT_FALSE(view.indexAt(belowTheRows).isValid());
    // Below the rows the view asks with no row; the delegate is not asked about one there.
    for (const QPoint point : {belowTheRows, centreOf(0), button.center()}) {
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &help);
    }
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("بیشتر"));
    EXPECT_FALSE(delegate->askedWithoutRow);
    QToolTip::hideText();
}

TEST(RowColumnsTest, FixedColumnsKeepTheirWidthAndTheOthersShareTheRest)
{
    const std::vector<RowColumn> columns{
        {QStringLiteral("کد"), 100, 0}, {QStringLiteral("نام"), 0, 1}, {QString(), 0, 3}};
    const struct
    {
        int width;
        Qt::LayoutDirection direction;
        std::vector<QRect> cells;
    } cases[] = {
        // 400 less the padding (2 x 16) and two gaps (2 x 16) leaves 236 to share 1:3.
        {400,
         Qt::LeftToRight,
         {QRect(16, 5, 100, 30), QRect(132, 5, 59, 30), QRect(207, 5, 177, 30)}},
        {400,
         Qt::RightToLeft,
         {QRect(284, 5, 100, 30), QRect(209, 5, 59, 30), QRect(16, 5, 177, 30)}},
        // Too narrow: the shares shrink to nothing, never below.
        {150, Qt::LeftToRight, {QRect(16, 5, 100, 30), QRect(132, 5, 0, 30), QRect(148, 5, 0, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(rowColumnCells(columns, QRect(0, 5, c.width, 30), c.direction), c.cells);
    }
    EXPECT_TRUE(rowColumnCells({}, QRect(0, 0, 400, 30), Qt::LeftToRight).empty());
}

// The counting rows with two columns: table rows on expanded windows.
class ColumnsDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, tableRows() ? kRowHeight / 2 : kRowHeight};
    }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    QString menuButton() const override { return QStringLiteral("menu"); }
    std::vector<RowColumn> columns() const override
    {
        return {{QStringLiteral("نام"), 0, 1}, {QStringLiteral("مبلغ"), 120, 0}};
    }
};

TEST_F(PagedListViewTest, ExpandedWindowsShowTableRowsUnderAHeaderThatOpenOnClick)
{
    view.setItemDelegate(new ColumnsDelegate(&view));
    // Rows that are no buttons as cards still open on a click as table rows.
    view.setChoosesOnClick(false);
    show(records(1, 20));
    QSignalSpy chosen(&view, &PagedListView::rowChosen);
    QSignalSpy pressed(&view, &PagedListView::buttonPressed);
    const struct
    {
        int width;
        bool table;
    } cases[] = {{700, false}, {1100, true}, {1023, false}, {1920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 400);
        processEvents(3);
        EXPECT_EQ(view.showsTable(), c.table);
        EXPECT_EQ(view.visualRect(rows.index(0)).height(), c.table ? kRowHeight / 2 : kRowHeight);
        RowColumnsHeader* header = view.header();
        EXPECT_EQ(header && header->isVisible(), c.table);
        if (c.table) {
            // Over the rows, as wide as they are.
            EXPECT_EQ(header->geometry().bottom() + 1, view.viewport()->geometry().top());
            EXPECT_EQ(header->width(), view.viewport()->width());
            EXPECT_EQ(header->accessibleName(), QStringLiteral("نام، مبلغ"));
        }

        chosen.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(3));
        EXPECT_EQ(chosen.size(), c.table ? 1 : 0);

        // A right click opens the row's menu, at either width.
        pressed.clear();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centreOf(2),
                               view.viewport()->mapToGlobal(centreOf(2)));
        QApplication::sendEvent(view.viewport(), &menu);
        ASSERT_EQ(pressed.size(), 1);
        EXPECT_EQ(pressed[0][0].toModelIndex().row(), 2);
        EXPECT_EQ(pressed[0][1].toString(), QStringLiteral("menu"));
    }
}

// A list beside a panel or inside a card of an expanded window: it shows table rows only while each
// sharing column keeps its least width; below it, cards, which give the texts whole lines.
TEST_F(PagedListViewTest, AListTooNarrowForItsColumnsShowsCardsInAnExpandedWindow)
{
    class WideColumnsDelegate final : public PagedRowDelegate
    {
    public:
        WideColumnsDelegate(int minWidth, QObject* parent)
            : PagedRowDelegate(parent), m_minWidth(minWidth)
        {
        }
        void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
        std::vector<RowColumn> columns() const override
        {
            // 32 of padding, 32 of gaps and 400 fixed: 464 besides the shared column.
            return {{QStringLiteral("تاریخ"), 100, 0},
                    {QStringLiteral("شرح"), 0, 1, Qt::AlignLeading, m_minWidth},
                    {QStringLiteral("مانده"), 300, 0}};
        }

    private:
        int m_minWidth;
    };
    QWidget window;
    window.resize(1600, 600);
    const struct
    {
        int minWidth; // of the shared column; 0 for the kit's least
        int listWidth;
        bool table;
    } cases[] = {
        {0, 464 + kRowSharedMinWidth, true},
        {0, 464 + kRowSharedMinWidth - 1, false},
        {200, 664, true},
        {200, 663, false},
        {200, 1500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minWidth << " in " << c.listWidth);
        auto* list = new PagedListView(&window);
        list->setModel(&rows);
        list->setItemDelegate(new WideColumnsDelegate(c.minWidth, list));
        list->setGeometry(0, 0, c.listWidth, 500);
        rows.setItems(records(1, 5));
        window.show();
        list->show();
        processEvents(3);
        EXPECT_EQ(list->showsTable(), c.table);
        EXPECT_EQ(list->header() && list->header()->isVisible(), c.table);
        if (c.table) {
            const auto* delegate = static_cast<PagedRowDelegate*>(list->itemDelegate());
            const std::vector<QRect> cells = rowColumnCells(
                delegate->columns(), QRect(0, 0, list->viewport()->width(), 40), Qt::RightToLeft);
            EXPECT_GE(cells[1].width(), c.minWidth > 0 ? c.minWidth : kRowSharedMinWidth);
        }
        delete list;
    }
}

// A list fitted to its rows inside a page that scrolls: as high as its rows, the header over table
// rows and its footer, following each page of rows and the change to table rows, never scrolling.
TEST_F(PagedListViewTest, AFittedListIsAsHighAsWhatItShows)
{
    view.setItemDelegate(new ColumnsDelegate(&view));
    view.setFitsRows(true);
    auto* footer = new QWidget;
    footer->setFixedHeight(30);
    view.setFooter(footer);
    view.setBottomPadding(10);
    show(records(1, 3));
    const struct
    {
        int rows;
        int width;
        bool table;
    } cases[] = {{3, 700, false}, {8, 700, false}, {8, 1100, true}, {2, 1100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows at " << c.width);
        rows.setItems(records(1, c.rows));
        view.resize(c.width, view.height());
        processEvents(3);
        const int rowHeight = c.table ? kRowHeight / 2 : kRowHeight;
        EXPECT_EQ(view.height(), c.rows * rowHeight + 30 + 10 + (c.table ? kRowHeaderHeight : 0));
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    }
}

// A right click opens the row's menu at the pointer, its start corner there (growing to the left
// in right to left) unless that would leave the window; the menu key opens it under the row's
// menu button, their start edges aligned.
TEST_F(PagedListViewTest, ARowMenuOpensAtThePointerOrUnderItsButton)
{
    view.resize(400, 400);
    show(records(1, 5));
    QPointer<QMenu> opened;
    QObject::connect(&view, &PagedListView::buttonPressed, &view,
                     [&](const QModelIndex&, const QString&, const QRect& anchor) {
                         auto* menu = new QMenu(&view);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addAction(QStringLiteral("ویرایش"));
                         menu->addAction(QStringLiteral("حذف"));
                         view.popupRowMenu(menu, anchor);
                         opened = menu;
                     });
    const QRect window(view.mapToGlobal(QPoint(0, 0)), view.size());
    const auto expectInside = [&] {
        ASSERT_TRUE(opened && opened->isVisible());
        EXPECT_TRUE(window.contains(opened->geometry()))
            << "outside the window at " << opened->geometry().x() << "," << opened->geometry().y();
    };

    const int rowY = centreOf(2).y();
    const struct
    {
        const char* name;
        QPoint at;
        bool growsLeft;
    } clicks[] = {{"room on either side", QPoint(300, rowY), true},
                  {"near the left edge", QPoint(20, rowY), false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        QTest::mouseMove(view.viewport(), c.at);
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, c.at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, c.at, view.viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(view.viewport(), &menu);
        ASSERT_TRUE(testing::driveUntil([&] { return opened && opened->isVisible(); }));
        const QPoint pointer = view.viewport()->mapToGlobal(c.at);
        const QRect shown = opened->geometry();
        EXPECT_EQ(shown.top(), pointer.y());
        if (c.growsLeft)
            EXPECT_EQ(shown.right() + 1, pointer.x());
        else
            EXPECT_EQ(shown.left(), pointer.x());
        expectInside();
        EXPECT_EQ(view.currentIndex().row(), 2);
        opened->close();
        processEvents();
    }

    // The menu key: under the button, the menu's right edge on the button's.
    view.setFocus(Qt::TabFocusReason);
    view.setCurrentIndex(rows.index(1));
    QTest::keyClick(&view, Qt::Key_Menu);
    ASSERT_TRUE(testing::driveUntil([&] { return opened && opened->isVisible(); }));
    const QRect button = view.buttonRect(rows.index(1), QStringLiteral("menu"));
    const QRect under(view.viewport()->mapToGlobal(button.topLeft()), button.size());
    EXPECT_EQ(opened->geometry().top(), under.bottom() + 1);
    EXPECT_TRUE(opened->geometry().right() == under.right() ||
                opened->geometry().left() == under.left())
        << "aligned with neither edge of the button";
    expectInside();
    opened->close();
    processEvents();
}

// A card row's card: filled in the card colour unless its list sits on a card, and the hover
// layer under the pointer, the same for every list, unless the row opens nothing.
TEST(RowCardTest, TheCardAndItsHoverLayerFollowTheLook)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor page(Qt::white);
    const struct
    {
        RowCardLook look;
        bool pointerOver;
        bool card;
        bool hover;
    } cases[] = {
        {{}, false, true, false},
        {{}, true, true, true},
        {{.hovers = false}, true, true, false},
        {{.filled = false}, false, false, false},
        {{.filled = false}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filled " << c.look.filled << ", hovers "
                                          << c.look.hovers << ", pointer over " << c.pointerOver);
        QImage image(120, 80, QImage::Format_ARGB32);
        image.fill(page);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = c.pointerOver ? QStyle::State_MouseOver : QStyle::State_None;
        const QPainterPath shape = paintRowCard(&painter, option, QRect(10, 10, 100, 60), c.look);
        painter.end();
        EXPECT_TRUE(shape.contains(QPointF(60, 40)));
        const QColor under = c.card ? theme.cardColor : page;
        const QRgb inside = image.pixelColor(60, 40).rgb();
        if (c.hover)
            EXPECT_NE(inside, under.rgb());
        else
            EXPECT_EQ(inside, under.rgb());
        // Outside the rounded corner the page stays as it was.
        EXPECT_EQ(image.pixelColor(10, 10).rgb(), page.rgb());
    }
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// Rows 30 high, or 60 for a long text; counts how often each row is measured.
class MeasuringDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;
    mutable std::map<int, int> measures;
    bool byWidth = false;

    bool measuresByWidth() const override { return byWidth; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex&) const override
    {
        painter->fillRect(option.rect.adjusted(0, 0, 0, -1), Qt::gray);
    }

protected:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        ++measures[index.row()];
        return {0, index.data().toString().size() > 4 ? 60 : 30};
    }
};

class MeasuredRowsTest : public ::testing::Test
{
protected:
    MeasuredRowsTest()
    {
        view.setModel(&rows);
        view.setItemDelegate(delegate);
        view.resize(300, 400);
    }

    // The rows measured since the last call, first to last.
    std::vector<int> measured()
    {
        std::vector<int> list;
        for (const auto& [row, count] : delegate->measures)
            list.insert(list.end(), size_t(count), row);
        delegate->measures.clear();
        return list;
    }
    static std::vector<int> range(int from, int to)
    {
        std::vector<int> list;
        for (int row = from; row <= to; ++row)
            list.push_back(row);
        return list;
    }

    PagedRowsModel<Record> rows{
        [](const Record& record) { return QStringLiteral("row-%1").arg(record.id); },
        [](const Record& record, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(record.text) : QVariant();
        }};
    PagedListView view;
    MeasuringDelegate* delegate = new MeasuringDelegate(&view);
};

// Every layout asks every row for its size; a row is measured only the first time, and again
// only when it changed or the rows got a new width.
TEST_F(MeasuredRowsTest, ARowIsMeasuredOnceUntilItOrTheWidthChanges)
{
    PagedItems<Record> list(records(1, 1000));
    rows.setItems(list);
    view.show();
    processEvents(3);
    EXPECT_EQ(measured(), range(0, 999));

    list = list.appended(records(1001, 1050));
    rows.setItems(list);
    processEvents(3);
    EXPECT_EQ(measured(), range(1000, 1049)) << "a further page measures only its rows";
    EXPECT_EQ(view.visualRect(rows.index(1049)).height(), 30);

    list = list.updated(Record{8, QStringLiteral("عوض شد")});
    rows.setItems(list);
    processEvents(3);
    EXPECT_EQ(measured(), std::vector<int>{7});
    EXPECT_EQ(view.visualRect(rows.index(7)).height(), 60) << "the changed row has its new size";
    EXPECT_EQ(view.visualRect(rows.index(8)).top(), view.visualRect(rows.index(7)).bottom() + 1);

    view.resize(300, 600);
    processEvents(3);
    EXPECT_EQ(measured(), std::vector<int>{}) << "a taller view";
    view.resize(320, 600);
    processEvents(3);
    EXPECT_EQ(measured(), std::vector<int>{}) << "rows that do not wrap, at a new width";
    delegate->byWidth = true;
    view.resize(340, 600);
    processEvents(3);
    EXPECT_EQ(measured(), range(0, 1049)) << "rows that wrap, at a new width";
    view.resize(340, 700);
    processEvents(3);
    EXPECT_EQ(measured(), std::vector<int>{}) << "rows that wrap, at the same width";
    delegate->byWidth = false;

    rows.setItems(PagedItems<Record>(records(5001, 5010)));
    processEvents(3);
    EXPECT_EQ(measured(), range(0, 9)) << "other records";
    view.doItemsLayout();
    EXPECT_EQ(measured(), std::vector<int>{}) << "laid out again";
}

// An amount in another unit takes another width, so rows beside it may wrap anew: a new unit of
// the money scope measures every row again, another formatter of the same unit none.
TEST_F(MeasuredRowsTest, ANewMoneyUnitMeasuresTheRowsAgain)
{
    QWidget page;
    auto* scope = new MoneyFormatterScope(&page);
    view.setParent(&page);
    rows.setItems(PagedItems<Record>(records(1, 20)));
    page.show();
    processEvents(3);
    EXPECT_EQ(measured(), range(0, 19));

    scope->setFormatter(MoneyFormatter(CurrencyUnit::toman));
    processEvents(3);
    EXPECT_EQ(measured(), std::vector<int>{}) << "the same unit";
    scope->setFormatter(MoneyFormatter(CurrencyUnit::rial));
    processEvents(3);
    EXPECT_EQ(measured(), range(0, 19)) << "another unit";
    view.setParent(nullptr);
}

// Inside a page that scrolls, the view is as tall as its rows and the page scrolls it: the
// keyboard's row is brought into the page's view, and a further page makes the view taller.
TEST_F(MeasuredRowsTest, AViewThatFitsItsRowsGrowsWithThemInsideThePage)
{
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    auto* fitted = new PagedListView;
    fitted->setModel(&rows);
    fitted->setItemDelegate(new MeasuringDelegate(fitted));
    fitted->setFitsRows(true);
    column->addWidget(fitted);
    column->addStretch(1);
    page.setWidget(inside);
    page.resize(300, 400);
    PagedItems<Record> list(records(1, 20));
    rows.setItems(list);
    page.show();
    processEvents(3);
    EXPECT_EQ(fitted->height(), 20 * 30);
    EXPECT_FALSE(fitted->verticalScrollBar()->isVisible());

    rows.setItems(list.appended(records(21, 30)));
    processEvents(3);
    EXPECT_EQ(fitted->height(), 30 * 30);

    fitted->setFocus(Qt::TabFocusReason);
    fitted->setCurrentIndex(rows.index(25));
    processEvents();
    const int bar = page.verticalScrollBar()->value();
    EXPECT_GT(bar, 0);
    const QRect row = fitted->visualRect(rows.index(25));
    const int top = fitted->viewport()->mapTo(inside, row.topLeft()).y() - bar;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + row.height(), page.viewport()->height());

    // Page Up and Page Down move by the page's view (400 high, less a row of 30), not by the
    // view's own height, which holds every row.
    for (const auto& [key, row] : {std::pair{Qt::Key_PageUp, 13}, std::pair{Qt::Key_PageUp, 1},
                                   std::pair{Qt::Key_PageDown, 13}}) {
        QTest::keyClick(fitted, key);
        processEvents();
        EXPECT_EQ(fitted->currentIndex().row(), row);
        const QRect shown = fitted->visualRect(rows.index(row));
        const int at = fitted->viewport()->mapTo(inside, shown.topLeft()).y() -
                       page.verticalScrollBar()->value();
        EXPECT_GE(at, 0) << row;
        EXPECT_LE(at + shown.height(), page.viewport()->height()) << row;
    }
    fitted->setCurrentIndex(rows.index(25));
    processEvents();

    // The wheel over the rows is left to the page.
    const QPoint at = fitted->visualRect(rows.index(25)).center();
    QWheelEvent wheel(at, fitted->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fitted->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(page.verticalScrollBar()->value(), bar);
}

} // namespace
} // namespace orvane
