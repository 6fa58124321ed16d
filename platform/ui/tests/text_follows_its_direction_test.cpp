// Multi-line fields in a right-to-left window: where their lines sit as the text in them changes,
// read from the laid-out lines and the cursor rather than from the options set.

#include "platform/ui/text_follows_its_direction.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::processEvents;

enum class Side { left, right };

// Where the field's first line of text sits, or its cursor when it holds none.
Side sideOf(QPlainTextEdit& field)
{
    processEvents();
    const int middle = field.viewport()->width() / 2;
    const QTextBlock first = field.document()->firstBlock();
    if (first.text().isEmpty())
        return field.cursorRect().center().x() > middle ? Side::right : Side::left;
    const QRectF line = first.layout()->lineAt(0).naturalTextRect();
    EXPECT_LT(line.width(), middle) << "the text must not fill the line";
    return line.center().x() > middle ? Side::right : Side::left;
}

struct TextCase
{
    const char* what;
    QString text;
    Side side;
};

TEST(TextFollowsItsDirectionTest, EachTextSitsAtTheEdgeItStartsFrom)
{
    const std::vector<TextCase> cases{
        {"Persian", QStringLiteral("تهران، خیابان آزادی"), Side::right},
        {"Latin", QStringLiteral("12 Main St."), Side::left},
        {"Persian after digits", QStringLiteral("۱۲ خیابان"), Side::right},
        {"Latin after a Persian line", QStringLiteral("Tehran\nتهران"), Side::left},
        {"only digits", QStringLiteral("1403"), Side::right},
        {"empty", QString(), Side::right},
    };
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* field = new QPlainTextEdit(&window);
    field->resize(400, 120);
    followTextDirection(field);
    window.show();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        field->setPlainText(c.text);
        EXPECT_EQ(sideOf(*field), c.side);
    }

    // Typed over: the side changes with the first letter.
    field->clear();
    field->setFocus();
    field->insertPlainText(QStringLiteral("abc"));
    EXPECT_EQ(sideOf(*field), Side::left);
    field->selectAll();
    field->insertPlainText(QStringLiteral("سلام"));
    EXPECT_EQ(sideOf(*field), Side::right);

    // Nothing that decides follows the field's own direction, also when it changes.
    field->clear();
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(sideOf(*field), Side::left);
}

TEST(TextFollowsItsDirectionTest, EveryFieldShownInTheApplicationFollowsItsText)
{
    textFieldsFollowTheirText(*qApp);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* field = new QPlainTextEdit(&window);
    field->resize(400, 120);
    window.show();
    field->setPlainText(QStringLiteral("تهران"));
    EXPECT_EQ(sideOf(*field), Side::right);
}

} // namespace
} // namespace orvane
