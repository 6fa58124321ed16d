// What the record rows share: a delegate offers the menu button and the table columns it was made
// with, a pill after a name keeps to the name's cell on either side, and a row's texts, measured
// once, measure as the font's metrics do.

#include "platform/testing/sync_await.h"
#include "widgets/paged_list_view.h"
#include "widgets/records_row_delegate.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

struct Note
{
    qint64 id = 0;
    friend bool operator==(const Note&, const Note&) = default;
};

class NoteRowDelegate final : public RecordsRowDelegate<Note>
{
public:
    NoteRowDelegate(const Model& rows, std::vector<RowColumn> columns, QString menu)
        : RecordsRowDelegate(rows, nullptr, std::move(columns), std::move(menu))
    {
    }

protected:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, 40};
    }

private:
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex&) const override
    {
        painter->fillRect(option.rect, Qt::gray);
    }
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&,
                    const std::vector<QRect>&) const override
    {
        painter->fillRect(option.rect, Qt::lightGray);
    }
};

// The menu key presses the menu button the delegate was made with, and nothing without one; the
// rows turn to table rows in a wide window only when it was given columns.
TEST(RecordsRowDelegateTest, TheMenuKeyAndTheTableFollowWhatTheDelegateWasMadeWith)
{
    const struct
    {
        QString menu;
        std::vector<RowColumn> columns;
        bool table;
    } cases[] = {
        {NoteRowDelegate::kMenuButton, {{QStringLiteral("نام"), 0, 1}}, true},
        {QStringLiteral("actions"), {}, false},
        {QString(), {{QStringLiteral("نام"), 0, 1}}, true},
        {QString(), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "menu '" << c.menu.toStdString() << "', "
                                          << c.columns.size() << " columns");
        PagedRowsModel<Note> rows{[](const Note& note) { return QString::number(note.id); },
                                  [](const Note&, int) { return QVariant(); }};
        const std::vector<Note> notes{{1}, {2}, {3}};
        rows.setItems(notes);
        PagedListView view;
        view.setModel(&rows);
        NoteRowDelegate delegate(rows, c.columns, c.menu);
        view.setItemDelegate(&delegate);
        view.resize(1200, 400);
        view.show();
        processEvents(3);
        EXPECT_EQ(view.showsTable(), c.table);

        QSignalSpy pressed(&view, &PagedListView::buttonPressed);
        view.setFocus(Qt::TabFocusReason);
        view.setCurrentIndex(rows.index(1));
        QTest::keyClick(&view, Qt::Key_Menu);
        if (c.menu.isEmpty()) {
            EXPECT_EQ(pressed.size(), 0);
        } else {
            ASSERT_EQ(pressed.size(), 1);
            EXPECT_EQ(pressed[0][0].toModelIndex().row(), 1);
            EXPECT_EQ(pressed[0][1].toString(), c.menu);
        }
        view.setItemDelegate(nullptr);
    }
}

// The pill stands right after the name at the name's side of the cell, and a name too long for
// both is cut short so that the pill stays inside the cell.
TEST(RowPaintingTest, APillAfterANameKeepsToItsCellOnEitherSide)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QFont font = theme.font(TextRole::bodySmall);
    const QString pill = inactivePillText();
    const int pillWidth = QFontMetrics(font).horizontalAdvance(pill) + 2 * rowsize::kPillPadX;
    const QRect cell(20, 10, 200, 30);
    const struct
    {
        Qt::LayoutDirection direction;
        QString name;
        bool cut;
    } cases[] = {
        {Qt::LeftToRight, QStringLiteral("Ali"), false},
        {Qt::RightToLeft, QStringLiteral("علی"), false},
        {Qt::LeftToRight, QString(40, QLatin1Char('W')), true},
        {Qt::RightToLeft, QString(40, QChar(0x0645)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "right to left " << (c.direction == Qt::RightToLeft) << ", cut " << c.cut);
        QImage image(240, 50, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRect name = paintNamePill(&painter, cell, c.direction, font, c.name, font, 20,
                                         Qt::red, Qt::red, pill);
        painter.end();

        // The name keeps the cell's start edge, and its height.
        if (c.direction == Qt::RightToLeft)
            EXPECT_EQ(name.right(), cell.right());
        else
            EXPECT_EQ(name.left(), cell.left());
        EXPECT_EQ(name.top(), cell.top());
        EXPECT_EQ(name.height(), cell.height());
        if (c.cut)
            EXPECT_EQ(name.width(), cell.width() - pillWidth - 8);
        else
            EXPECT_EQ(name.width(), QFontMetrics(font).horizontalAdvance(c.name) + 4);

        // The pill follows the name four pixels on, towards the cell's end, and inside it.
        const int along = name.width() + 4 + pillWidth / 2;
        const int x = c.direction == Qt::RightToLeft ? cell.right() - along : cell.left() + along;
        EXPECT_EQ(image.pixelColor(x, cell.center().y()), QColor(Qt::red));
        const int pillEnd = name.width() + 4 + pillWidth;
        EXPECT_LE(pillEnd, cell.width());
        const int beyond =
            c.direction == Qt::RightToLeft ? cell.right() - pillEnd - 1 : cell.left() + pillEnd + 1;
        EXPECT_NE(image.pixelColor(beyond, cell.center().y()), QColor(Qt::red));
        const QPoint inName(name.center().x(), name.center().y());
        EXPECT_NE(image.pixelColor(inName), QColor(Qt::red));
    }
}

// The rows' texts are measured and cut once and then remembered: the answer is always the
// font's metrics' own, for each font, width and way of cutting the same text is asked in.
TEST(RowTextTest, MeasuredAndCutTextsAreTheMetricsOwnForEachFontAndWidth)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QString texts[] = {
        QStringLiteral("فروشگاه برادران رضایی"),
        QStringLiteral("Hello 12,345 "),
        QString(QChar(0x200F)) + QStringLiteral("شماره ") + QChar(0x2066) +
            QStringLiteral("S-1402-7") + QChar(0x2069) + QStringLiteral(" · ۱۴۰۳/۰۲/۰۱"),
        QStringLiteral("شرح دو خطی\nبا خط دوم"),
    };
    // Twice over: the second round reads what the first remembered.
    for (int round = 0; round < 2; ++round)
        for (const TextRole role : {TextRole::bodySmall, TextRole::titleMedium})
            for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
                QFont font = theme.font(role);
                font.setWeight(weight);
                const QFontMetrics metrics(font);
                for (const QString& text : texts) {
                    SCOPED_TRACE(::testing::Message() << text.toStdString() << ", weight " << weight
                                                      << ", round " << round);
                    EXPECT_EQ(rowTextWidth(font, text), metrics.horizontalAdvance(text));
                    for (const int width : {0, 40, 90, 1000})
                        for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft})
                            EXPECT_EQ(elidedRowText(font, text, width, mode),
                                      metrics.elidedText(text, mode, width));
                }
            }
}

} // namespace
} // namespace orvane
