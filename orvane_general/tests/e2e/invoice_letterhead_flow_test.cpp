// The letterhead page from the program's root against the stand-in server: a logo picked under a
// name that would break a multipart header arrives made safe, stays when the page is left and
// opened again, and is gone after its removal.

#include "features/invoicing/invoice_letterhead_page.h"
#include "nav/routes.h"
#include "support/program_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using LetterheadPage = InvoiceLetterheadPage;

std::vector<Override> pickerOf(std::shared_ptr<std::optional<LogoPickedFile>> next)
{
    return {invoiceLogoPickerProvider.overrideWithValue(InvoiceLogoPicker(
        [next](QWidget*) -> QCoro::Task<std::optional<LogoPickedFile>> { co_return *next; }))};
}

class InvoiceLetterheadFlowTest : public testing::ProgramFixture
{
protected:
    InvoiceLetterheadFlowTest()
        : InvoiceLetterheadFlowTest(std::make_shared<std::optional<LogoPickedFile>>())
    {
    }
    explicit InvoiceLetterheadFlowTest(std::shared_ptr<std::optional<LogoPickedFile>> next)
        : ProgramFixture(pickerOf(next)), m_next(std::move(next))
    {
    }

    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // Opens the page afresh and waits until it has loaded.
    void openPage()
    {
        router().go(routes::kHome);
        awaitLocation(routes::kHome);
        router().go(routes::kSettingsInvoiceProfile);
        awaitLocation(routes::kSettingsInvoiceProfile);
        ASSERT_NE(visible(LetterheadPage::kFormKey), nullptr);
    }

    QPushButton* pick() { return visible<QPushButton>(LetterheadPage::kLogoPickKey); }
    bool previewShowsLogo()
    {
        auto* preview = visible<QLabel>(LetterheadPage::kLogoPreviewKey);
        return preview && preview->pixmap().deviceIndependentSize().width() > 40;
    }

    std::shared_ptr<std::optional<LogoPickedFile>> m_next;
};

TEST_F(InvoiceLetterheadFlowTest, ALogoIsUploadedUnderASafeNameKeptAndRemoved)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    *m_next = LogoPickedFile{png, QStringLiteral("my \"logo\"\r\n.png")};

    // The supermarket comes with a logo of its own; it goes first.
    openPage();
    ASSERT_EQ(pick()->text(), LetterheadPage::kChangeLabel);
    ASSERT_TRUE(testing::driveUntil([&] { return previewShowsLogo(); }));
    click(LetterheadPage::kLogoRemoveKey);
    ASSERT_TRUE(testing::driveUntil([&] { return pick()->text() == LetterheadPage::kPickLabel; }));
    ASSERT_FALSE(previewShowsLogo());
    click(LetterheadPage::kLogoPickKey);
    ASSERT_TRUE(
        testing::driveUntil([&] { return pick()->text() == LetterheadPage::kChangeLabel; }));
    ASSERT_TRUE(testing::driveUntil([&] { return previewShowsLogo(); }));

    // One upload, whose name kept its letters and lost what would end the quote or the line.
    std::vector<std::string> received;
    for (const std::string& line : m_standIn.lines())
        if (line.rfind("logo for ", 0) == 0)
            received.push_back(line.substr(line.find(": ") + 2));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].find_first_of("\"\r\n"), std::string::npos) << received[0];
    EXPECT_NE(received[0].find("logo"), std::string::npos) << received[0];
    EXPECT_EQ(received[0].substr(received[0].size() - 4), ".png") << received[0];

    openPage();
    EXPECT_EQ(pick()->text(), LetterheadPage::kChangeLabel);
    EXPECT_TRUE(testing::driveUntil([&] { return previewShowsLogo(); }));

    click(LetterheadPage::kLogoRemoveKey);
    ASSERT_TRUE(testing::driveUntil([&] { return pick()->text() == LetterheadPage::kPickLabel; }));
    EXPECT_FALSE(previewShowsLogo());

    openPage();
    EXPECT_EQ(pick()->text(), LetterheadPage::kPickLabel);
    EXPECT_FALSE(previewShowsLogo());
    auto* remove =
        visible(LetterheadPage::kFormKey)->findChild<QPushButton*>(LetterheadPage::kLogoRemoveKey);
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isVisible());
}

} // namespace
} // namespace orvane
