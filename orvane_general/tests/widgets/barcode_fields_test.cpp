// The barcode fields under a keyboard-wedge scanner: digits of any script become one code, a
// repeated or an eleventh code is refused, and the scan field hands on one code at a time.

#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "support/typing.h"
#include "widgets/barcode_fields.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvane::testing {
namespace {

// These tests drive the barcode list field and the scan field as a user would, through key events
// in a shown window, and check both the widget's own state and what reaches its callback. The
// fixture holds the window and a fake clock, so time moves only when a test advances it. A test
// creates a field, hands it to show(), types codes with scan() and then compares results. The list
// test is cumulative, with later scans relying on codes accepted earlier. The scan field test
// holds its asynchronous handler open with a flag, to observe the field while busy.
class BarcodeFieldsTest : public ::testing::Test
{
protected:
    // Takes ownership of the field through its new parent. A second call destroys the previous
    // window along with its field, so pointers from an earlier call are dead afterwards.
    void show(QWidget* field, int width)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field->setParent(window.get());
        layout->addWidget(field);
        window->resize(width, 400);
        window->show();
        processEvents(5);
    }
    // A missing window, a missing label and a hidden label all give an empty string, so an empty
    // result does not prove that the label exists.
    QString labelText(const QString& key)
    {
        auto* label = window ? window->findChild<QLabel*>(key) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    }

    // Declared before the window so that it is destroyed after it; a field's pending handler may
    // still be sleeping on this clock.
    FakeClock clock;
    std::unique_ptr<QWidget> window;
};

// Types like a keyboard-wedge scanner: one key every 5 ms on the injected clock, then Enter.
void scan(FakeClock& clock, QLineEdit* field, const QString& burst)
{
    // Existing text is not cleared here, so callers empty the field first when an earlier code may
    // remain in it.
    field->setFocus();
    for (const QChar ch : burst) {
        typeText(field, QString(ch));
        clock.advance(std::chrono::milliseconds(5));
    }
    QTest::keyClick(field, Qt::Key_Return);
    processEvents();
}

TEST_F(BarcodeFieldsTest, TheBarcodeListUnderAWedgeScanner)
{
    QStringList reported;
    auto* field = new BarcodeListField({}, [&](const QStringList& list) { reported = list; });
    show(field, 600);
    struct Case
    {
        // Rows share one field and run in order: "after" is the whole list so far, not just the
        // new code, and an empty "error" means the code was accepted.
        const char* what;
        QString burst;
        QStringList after;
        QString error;
    };
    const QString duplicate = QStringLiteral("این بارکد قبلاً اضافه شده است.");
    const std::vector<Case> cases = {
        {"Latin digits", QStringLiteral("6260001"), {QStringLiteral("6260001")}, {}},
        {"Persian digits",
         QStringLiteral("۶۲۶۰۰۰۲"),
         {QStringLiteral("6260001"), QStringLiteral("6260002")},
         {}},
        {"Arabic digits with a zero-width space",
         QStringLiteral("٦٢\u200B٦٠٠٠٣"),
         {QStringLiteral("6260001"), QStringLiteral("6260002"), QStringLiteral("6260003")},
         {}},
        {"a joiner and a space inside",
         QStringLiteral("62 6\u200c0004"),
         {QStringLiteral("6260001"), QStringLiteral("6260002"), QStringLiteral("6260003"),
          QStringLiteral("6260004")},
         {}},
        {"the same code again",
         QStringLiteral("۶۲۶۰۰۰۱"),
         {QStringLiteral("6260001"), QStringLiteral("6260002"), QStringLiteral("6260003"),
          QStringLiteral("6260004")},
         duplicate},
    };
    for (const Case& c : cases) {
        field->field()->clear();
        scan(clock, field->field(), c.burst);
        EXPECT_EQ(field->barcodes(), c.after) << c.what;
        EXPECT_EQ(reported, c.after) << c.what;
        EXPECT_EQ(field->error().value_or(QString()), c.error) << c.what;
        EXPECT_EQ(field->field()->text().isEmpty(), c.error.isEmpty())
            << c.what << ": a refused code stays for correction";
    }
    // The refused duplicate is still in the field and would otherwise mix with the next scan.
    field->field()->clear();
    // Six more codes join the four already held, making ten. The number is padded to two digits,
    // so 5 gives 62600005 and 10 gives 62600010, none of which repeats an earlier code.
    for (int i = 5; i <= 10; ++i)
        scan(clock, field->field(), QStringLiteral("626000%1").arg(i, 2, 10, QChar(u'0')));
    EXPECT_EQ(field->barcodes().size(), 10);
    scan(clock, field->field(), QStringLiteral("6260099"));
    EXPECT_EQ(field->barcodes().size(), 10) << "the eleventh is refused";
    EXPECT_EQ(
        field->error(),
        QStringLiteral(
            "هر کالا حداکثر 10 بارکد می‌تواند داشته باشد."));
    EXPECT_EQ(field->field()->text(), QStringLiteral("6260099"));
    field->remove(QStringLiteral("6260001"));
    EXPECT_EQ(field->error(), std::nullopt) << "removing a code clears the refusal";
    // Ten less one: removal must reach the callback too, not only the field's own list.
    EXPECT_EQ(reported.size(), 9);
}

// A chip keeps its code off its rim at the start edge, where the code begins, in either direction;
// its remove button sits at the other end.
TEST_F(BarcodeFieldsTest, AChipKeepsItsCodeOffItsRimAtTheStartEdge)
{
    const QString code = QStringLiteral("6260005001011");
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        auto* field = new BarcodeListField({code}, [](const QStringList&) {});
        show(field, 600);
        // The direction changes after the window is shown, so events must run before positions are
        // measured.
        window->setLayoutDirection(direction);
        processEvents(5);
        QWidget* chip = window->findChild<QWidget*>(BarcodeListField::chipKey(code));
        ASSERT_NE(chip, nullptr);
        QLabel* text = nullptr;
        for (QLabel* label : chip->findChildren<QLabel*>())
            if (label->text() == code)
                text = label;
        ASSERT_NE(text, nullptr);
        // Label positions count from the left, so right to left needs the gap on the right: a chip
        // 200 wide with a label at 40 that is 150 wide gives 200 - 190 = 10.
        const int start =
            direction == Qt::RightToLeft ? chip->width() - (text->x() + text->width()) : text->x();
        EXPECT_GE(start, 10) << "the code at the chip's start edge";
    }
}

TEST_F(BarcodeFieldsTest, TheScanFieldHandlesOneCodeAtATime)
{
    QStringList handed;
    // The handler captures this by reference and reads it only when it finishes, so changing it
    // alters the next answer.
    std::optional<BarcodeFeedback> next =
        BarcodeFeedback{QStringLiteral("افزوده شد"), true, {}, {}};
    bool release = false;
    auto* field = new BarcodeScanField(
        [&](QString code) -> QCoro::Task<std::optional<BarcodeFeedback>> {
            handed << code;
            // Rechecks the flag after each 10 ms of fake time, so the field stays busy until the
            // test both sets the flag and advances the clock.
            while (!release)
                co_await clock.sleep(std::chrono::milliseconds(10));
            co_return next;
        },
        true);
    show(field, 600);
    EXPECT_TRUE(field->field()->hasFocus()) << "autofocus";
    scan(clock, field->field(), QStringLiteral("  "));
    EXPECT_TRUE(handed.isEmpty()) << "blanks send nothing";
    field->field()->clear();
    scan(clock, field->field(), QStringLiteral("۱۲۳"));
    EXPECT_EQ(handed, QStringList{QStringLiteral("123")});
    EXPECT_TRUE(field->isBusy());
    scan(clock, field->field(), QStringLiteral("456"));
    EXPECT_EQ(handed.size(), 1) << "a code while busy waits in the field";
    EXPECT_EQ(field->field()->text(), QStringLiteral("456"));
    // Set before the clock moves; otherwise the handler would wake, find the flag still false and
    // sleep again.
    release = true;
    clock.advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(driveUntil([&] { return !field->isBusy(); }));
    EXPECT_EQ(labelText(BarcodeScanField::kFeedbackKey), QStringLiteral("افزوده شد"));
    next.reset();
    // Sends the waiting 456. The flag is still true, so the handler skips its sleep and answers
    // with none.
    field->submit();
    // The count is checked as well because an idle field alone could also mean that the second
    // code had not been handed over.
    ASSERT_TRUE(driveUntil([&] { return !field->isBusy() && handed.size() == 2; }));
    processEvents(3);
    EXPECT_FALSE(field->feedback().has_value()) << "an answer of none removes the row";
}

} // namespace
} // namespace orvane::testing
