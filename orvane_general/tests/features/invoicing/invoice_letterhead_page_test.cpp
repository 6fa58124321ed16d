// The letterhead page against a scripted server that keeps one profile and its logo: the load
// with its error and retry, every field read and sent back, a save overlapping a logo upload or
// removal in either order, and logos refused before they are sent.

#include "features/invoicing/invoice_letterhead_page.h"

#include "invoicing/invoice_profile_controller.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "support/scripted_general_api.h"
#include "support/snack_bars.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/switch_row.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;
using LetterheadPage = InvoiceLetterheadPage;

const std::string kProfilePath = "/api/settings/invoice-profile";
const std::string kLogoPath = "/api/settings/invoice-profile/logo";
// The names combine method and path in one string, the form that fail, succeed and seen take
// further down. The QString labels after them name a held request for gate->open in the same way.
const std::string kGetProfile = "GET " + kProfilePath;
const std::string kGetLogo = "GET " + kLogoPath;
const std::string kPostLogo = "POST " + kLogoPath;
const QString kPatchLabel = QString::fromStdString("PATCH " + kProfilePath);
const QString kPostLogoLabel = QString::fromStdString(kPostLogo);
const QString kDeleteLogoLabel = QString::fromStdString("DELETE " + kLogoPath);

// Encodes in memory, with no temporary file. The buffer writes straight into bytes, so the array
// holds the whole encoded picture once save returns.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture is 40 wide, just at the limit in previewShowsLogo, which asks for more than 40. A
// preview that kept the picture at its own size would therefore not count as showing it; only one
// scaled up to the box does.
QByteArray smallPng()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encoded(image, "png");
}

// Plays the server and holds the page under test. The server's state is profile, logo and patches,
// and route reads and changes it under m_mutex. Tests set profile before they open a page; later
// changes to the logo and looks at the patches go through the locking helpers. open builds the
// page, openLoaded also waits for its form, and find reaches the page's widgets by key.
class LetterheadPageTest : public testing::ScriptedGeneralApi
{
protected:
    // The direction is set for the whole application before any widget exists, so each page built
    // by open is laid out right to left from its first layout.
    LetterheadPageTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    ~LetterheadPageTest() override
    {
        // The window goes first and takes the page with it, and the event rounds let work that was
        // still queued run out while the server can still answer.
        window.reset();
        processEvents(5);
        // Answering has to stop here and not in the base class's destructor: by then this override
        // of route and the members it reads would already be gone.
        stopAnswering();
    }

    TestResponse route(const TestRequest& request) override
    {
        // Held for the whole answer, so a test sees the state from before a request or after it,
        // not halfway. The mutex is not recursive, which is why profileAnswer does not lock it
        // again.
        std::lock_guard lock(m_mutex);
        if (request.path == kProfilePath && request.method == "GET")
            return profileAnswer();
        if (request.path == kProfilePath && request.method == "PATCH") {
            const Json body = testing::bodyOf(request);
            patches.push_back(body);
            // A PATCH is merged key by key: a key that was not sent keeps its stored value, and a
            // null is stored as null. The answer is the whole profile, so the page can show what
            // was stored instead of what was typed.
            for (const auto& [key, value] : body.items())
                profile[key] = value;
            return profileAnswer();
        }
        if (request.path == kLogoPath && request.method == "GET")
            return logo ? TestResponse(200, *logo, "image/png")
                        : TestResponse(404, R"({"message":"لوگویی ثبت نشده است."})");
        if (request.path == kLogoPath && request.method == "POST") {
            // The bytes are kept without a look at them. A logo refused in these tests is
            // therefore refused by the page's side, not by this server.
            logo = request.parts.at(0).content;
            return profileAnswer();
        }
        if (request.path == kLogoPath && request.method == "DELETE") {
            logo.reset();
            return profileAnswer();
        }
        return TestResponse(404);
    }

    // Called with the mutex held.
    TestResponse profileAnswer()
    {
        Json data = profile;
        // Worked out from logo for each answer and not kept in profile. A save's answer thus
        // reports the logo as it stood when that answer was built, which may differ from what a
        // logo write overlapping it leaves behind.
        data["has_logo"] = logo.has_value();
        return TestResponse(200, Json{{"data", data}}.dump());
    }

    void storeLogo(QByteArray bytes)
    {
        std::lock_guard lock(m_mutex);
        logo = bytes.toStdString();
    }
    void clearLogo()
    {
        std::lock_guard lock(m_mutex);
        logo.reset();
    }
    // Hands out a copy, so the caller can go through it after the lock is released while further
    // requests are being recorded.
    std::vector<Json> sentPatches()
    {
        std::lock_guard lock(m_mutex);
        return patches;
    }

    // A new page in a new window, not yet loaded.
    LetterheadPage* open()
    {
        // The old window and its page are destroyed, and their events run, before the next ones
        // are built. Calling open twice in one test therefore gives a fresh page against the same
        // server state.
        window.reset();
        processEvents(3);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        snackBars = new SnackBarHost(window.get(), clock);
        // The second argument stands in for the file dialog. It reads picked when it runs, so a
        // test may set the file any time before it clicks the pick button.
        page = new LetterheadPage(
            *container,
            [this](QWidget*) -> QCoro::Task<std::optional<LogoPickedFile>> { co_return picked; },
            window.get());
        layout->addWidget(page);
        // At this height the form does not fit whole, which the scroll check in the field test
        // depends on.
        window->resize(900, 900);
        window->show();
        return page;
    }
    LetterheadPage* openLoaded()
    {
        open();
        // EXPECT and not ASSERT, because ASSERT can only return from a void function. When the
        // form does not appear the failure is recorded and the test goes on.
        EXPECT_TRUE(driveUntil([&] { return form()->isVisible(); }));
        return page;
    }

    template<typename W = QWidget> W* find(const QString& key)
    {
        // Null when the page is gone or has no child of that type and name. Hidden children are
        // found as well, so tests ask isVisible separately.
        return page ? page->findChild<W*>(key) : nullptr;
    }
    QWidget* form() { return find(LetterheadPage::kFormKey); }
    QPushButton* pick() { return find<QPushButton>(LetterheadPage::kLogoPickKey); }
    QPushButton* remove() { return find<QPushButton>(LetterheadPage::kLogoRemoveKey); }
    QPushButton* save() { return find<QPushButton>(LetterheadPage::kSaveKey); }
    bool previewShowsLogo()
    {
        // The width is compared in device-independent pixels so the limit holds at any screen
        // scale: at a ratio of 2 the 32-wide icon has 64 real pixels but still counts as 32.
        auto* preview = find<QLabel>(LetterheadPage::kLogoPreviewKey);
        // The placeholder icon is 32 wide; a fitted logo fills the box's inside.
        return preview && preview->pixmap().deviceIndependentSize().width() > 40;
    }
    // A disabled button would swallow the click without a word, so it is made a failure here. The
    // ASSERTs leave only this helper; the calling test carries on.
    void clickOn(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEvents();
    }
    QString snackText() { return testing::snackTextOf(snackBars); }

    Json profile = Json::object();
    std::optional<std::string> logo;
    // The bodies in the order they were handled, so the front is the first save.
    std::vector<Json> patches;
    std::optional<LogoPickedFile> picked;
    std::unique_ptr<QWidget> window;
    // Becomes null when the window deletes the page, so find returns null instead of reaching into
    // a dead page.
    QPointer<LetterheadPage> page;
    // Belongs to the window, like the page, and is replaced by each call of open.
    SnackBarHost* snackBars = nullptr;

private:
    // Private, so a test body, which is a subclass of this fixture, cannot lock it and uses
    // storeLogo, clearLogo and sentPatches instead.
    std::mutex m_mutex;
};

// The order of the first load: loading view, request, error view with the server's own message,
// then the form after a retry.
TEST_F(LetterheadPageTest, LoadsAfterItsFirstFrameAndRetriesAfterAnError)
{
    fail(kGetProfile, TestResponse(500, R"({"message":"سربرگ خوانده نشد."})"));
    profile = Json{{"display_name", "فروشگاه نمونه"}};
    open();
    // The first frame is the loading view, before anything is asked of the server.
    EXPECT_TRUE(find(LetterheadPage::kLoadingKey)->isVisible());
    // This holds because open runs no event loop after show: a request sent from the constructor
    // would already break the rule.
    EXPECT_EQ(seen(kGetProfile), 0);

    ASSERT_TRUE(driveUntil([&] {
        auto* message = find<QLabel>(ErrorStateView::kMessageObjectName);
        return message && message->isVisible();
    }));
    EXPECT_EQ(find<QLabel>(ErrorStateView::kMessageObjectName)->text(),
              QStringLiteral("سربرگ خوانده نشد."));
    EXPECT_FALSE(form()->isVisible());

    succeed(kGetProfile);
    clickOn(find<QPushButton>(ErrorStateView::kRetryObjectName));
    ASSERT_TRUE(driveUntil([&] { return form()->isVisible(); }));
    // Two requests: the failed first load and the one retry.
    EXPECT_EQ(seen(kGetProfile), 2);
    EXPECT_EQ(find<QLineEdit>(LetterheadPage::kNameKey)->text(), QStringLiteral("فروشگاه نمونه"));
    // No logo: nothing fetched, the placeholder, the pick label and no removal.
    EXPECT_EQ(seen(kGetLogo), 0);
    EXPECT_FALSE(previewShowsLogo());
    EXPECT_EQ(pick()->text(), LetterheadPage::kPickLabel);
    EXPECT_FALSE(remove()->isVisible());
}

// The pick label and the remove button follow has_logo from the profile, not the fetched picture.
// With the picture's request failing, the stored logo can still be changed or removed and the text
// fields are filled.
TEST_F(LetterheadPageTest, AFailedLogoFetchLeavesOnlyThePreviewEmpty)
{
    storeLogo(smallPng());
    fail(kGetLogo, TestResponse(500, R"({"message":"x"})"));
    profile = Json{{"display_name", "فروشگاه"}};
    openLoaded();
    EXPECT_EQ(seen(kGetLogo), 1);
    EXPECT_EQ(find<QLineEdit>(LetterheadPage::kNameKey)->text(), QStringLiteral("فروشگاه"));
    EXPECT_FALSE(previewShowsLogo());
    EXPECT_EQ(pick()->text(), LetterheadPage::kChangeLabel);
    EXPECT_TRUE(remove()->isVisible());

    succeed(kGetLogo);
    openLoaded();
    // Checked with no further wait, so the picture has to be in place by the time the form becomes
    // visible.
    EXPECT_TRUE(previewShowsLogo());
}

// One long round trip: stored values are shown, each is edited the way a user would, a single save
// carries them all, and the page then shows what the server answered.
TEST_F(LetterheadPageTest, EveryFieldShowsTheStoredValueAndSendsTheEditedOne)
{
    profile = Json{{"display_name", "فروشگاه نمونه"},
                   {"national_id", "10101010101"},
                   {"economic_code", "411111111111"},
                   {"registration_number", "1234"},
                   {"postal_code", "1234567890"},
                   {"phone", "02112345678"},
                   {"address", "تهران، خیابان آزادی"},
                   {"footer_note", "مرجوعی تا ۷ روز"},
                   {"paper_size", "a5"},
                   {"accent_color", "rose"},
                   {"show_logo", false},
                   {"show_signatures", false},
                   {"show_amount_in_words", true},
                   {"show_item_code", true},
                   {"show_line_notes", false}};
    openLoaded();

    // typed and sent differ where the page tidies the input: outer spaces are trimmed, Persian
    // digits become Latin ones, so ۰۲۱-۸۸ is sent as 021-88, and an emptied field is sent as null
    // and not as an empty string.
    struct TextCase
    {
        const char* key;
        QString widget;
        QString typed; // replaces the field's text
        Json sent;
    };
    const std::vector<TextCase> texts{
        {"display_name", LetterheadPage::kNameKey, QStringLiteral("  نام تازه "), "نام تازه"},
        {"national_id", LetterheadPage::kNationalIdKey, QStringLiteral("۱۲۳۴۵۶۷۸۹۰"), "1234567890"},
        {"economic_code", LetterheadPage::kEconomicCodeKey, QStringLiteral("۴۱۱"), "411"},
        {"registration_number", LetterheadPage::kRegistrationKey, QString(), nullptr},
        {"postal_code", LetterheadPage::kPostalCodeKey, QStringLiteral("۹۸۷۶۵۴۳۲۱۰"), "9876543210"},
        {"phone", LetterheadPage::kPhoneKey, QStringLiteral("۰۲۱-۸۸"), "021-88"},
        {"address", LetterheadPage::kAddressKey, QStringLiteral("قم"), "قم"},
        {"footer_note", LetterheadPage::kFooterKey, QString(), nullptr},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.key);
        const QString stored = QString::fromStdString(profile[c.key].get<std::string>());
        // The key is first looked up as a single-line field. A multi-line one gives null here and
        // is handled below, where a key that matches neither kind stops the test.
        if (auto* line = find<QLineEdit>(c.widget)) {
            EXPECT_EQ(line->text(), stored);
            line->setFocus();
            // The old text is removed with keys and not with clear, so the field sees the edits a
            // user would make. Where typed is empty, the field stays empty after the Delete.
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Delete);
            testing::typeText(line, c.typed);
        } else {
            auto* area = find<QPlainTextEdit>(c.widget);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->toPlainText(), stored);
            area->setFocus();
            area->selectAll();
            QTest::keyClick(area, Qt::Key_Delete);
            testing::typeText(area, c.typed);
        }
    }

    const std::vector<std::pair<const char*, QString>> switches{
        {"show_logo", LetterheadPage::kShowLogoKey},
        {"show_signatures", LetterheadPage::kSignaturesKey},
        {"show_amount_in_words", LetterheadPage::kAmountWordsKey},
        {"show_item_code", LetterheadPage::kItemCodeKey},
        {"show_line_notes", LetterheadPage::kLineNotesKey},
    };
    for (const auto& [key, widget] : switches) {
        SCOPED_TRACE(key);
        // Each flips what was stored.
        auto* row = find<SwitchRow>(widget);
        ASSERT_NE(row, nullptr);
        // Read before the click, against the stored value. The stored set mixes true and false, so
        // switches are flipped in both directions.
        EXPECT_EQ(row->isChecked(), profile[key].get<bool>());
        clickOn(row);
    }

    // The stored choices are checked first, since the clicks below move both selections.
    EXPECT_TRUE(find<CatalogChip>(LetterheadPage::paperKey(InvoicePaperSize::a5))->isSelected());
    EXPECT_FALSE(find<CatalogChip>(LetterheadPage::paperKey(InvoicePaperSize::a4))->isSelected());
    EXPECT_TRUE(
        find<ColorSwatchChoice>(LetterheadPage::colorKey(InvoiceAccentColor::rose))->isSelected());
    EXPECT_FALSE(
        find<ColorSwatchChoice>(LetterheadPage::colorKey(InvoiceAccentColor::teal))->isSelected());
    clickOn(find<CatalogChip>(LetterheadPage::paperKey(InvoicePaperSize::thermal80)));
    clickOn(find<ColorSwatchChoice>(LetterheadPage::colorKey(InvoiceAccentColor::slate)));
    // Choices change only the page until it is saved.
    EXPECT_TRUE(sentPatches().empty());

    // Saving from the end of the form leaves the form where it was, the focus on the button.
    auto* scroll = find<QScrollArea>(LetterheadPage::kFormKey);
    scroll->ensureWidgetVisible(save());
    processEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    // Without this the comparison after the save would prove nothing: a form resting at 0 would
    // also be found where it was.
    ASSERT_GT(scrolled, 0);
    clickOn(save());
    // Both conditions are needed. The patch is recorded as soon as the server handles it, while
    // the button is enabled again only when the page has dealt with the answer.
    ASSERT_TRUE(driveUntil([&] { return !sentPatches().empty() && save()->isEnabled(); }));
    processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(save()->hasFocus());
    ASSERT_EQ(sentPatches().size(), 1u);
    const Json sent = sentPatches().front();
    for (const TextCase& c : texts)
        EXPECT_EQ(sent[c.key], c.sent) << c.key;
    EXPECT_EQ(sent["show_logo"], true);
    EXPECT_EQ(sent["show_signatures"], true);
    EXPECT_EQ(sent["show_amount_in_words"], false);
    EXPECT_EQ(sent["show_item_code"], false);
    EXPECT_EQ(sent["show_line_notes"], true);
    EXPECT_EQ(sent["paper_size"], "thermal80");
    EXPECT_EQ(sent["accent_color"], "slate");
    // The server derives has_logo from the logo it holds, so it is not one of the fields a save
    // may carry.
    EXPECT_FALSE(sent.contains("has_logo"));

    EXPECT_EQ(snackText(), InvoiceProfileController::kSavedText);
    // The fields show what the server stored: the name trimmed.
    EXPECT_EQ(find<QLineEdit>(LetterheadPage::kNameKey)->text(), QStringLiteral("نام تازه"));

    // Enter in a field saves as the button does.
    QTest::keyClick(find<QLineEdit>(LetterheadPage::kPhoneKey), Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return sentPatches().size() == 2 && save()->isEnabled(); }));
    // The phone was not edited since the first save, yet it is sent again: a save carries the
    // value the field shows, here the stored 021-88.
    EXPECT_EQ(sentPatches()[1]["phone"], "021-88");
}

// A save and a logo write run at the same time, and the save's answer also carries has_logo,
// possibly out of date. Whatever the order of starts and answers, the page must end up showing the
// result of the logo write.
TEST_F(LetterheadPageTest, ALogoWriteOverlappingASaveDecidesTheLogoShown)
{
    struct Case
    {
        const char* name;
        bool removing;  // else uploading
        bool logoFirst; // the logo write starts before the save
        bool saveLast;  // the save's answer arrives after the logo write's
    };
    std::vector<Case> cases;
    // Two values for each of three flags make eight cases. The first is an upload where the save
    // starts first and the logo is answered last.
    for (bool removing : {false, true})
        for (bool logoFirst : {false, true})
            for (bool saveLast : {false, true})
                cases.push_back({"", removing, logoFirst, saveLast});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.removing ? "removing" : "uploading") << ", "
                                          << (c.logoFirst ? "logo" : "save") << " first, "
                                          << (c.saveLast ? "save" : "logo") << " answered last");
        // The pass before left the gate holding writes, so it is opened again before the next page
        // loads.
        gate->holds = [](const HttpRequest&) { return false; };
        // Each case starts from the opposite of its expected end, a stored logo for a removal and
        // none for an upload, so a page that does nothing cannot pass.
        if (c.removing)
            storeLogo(smallPng());
        else
            clearLogo();
        picked = LogoPickedFile{smallPng(), QStringLiteral("logo.png")};
        openLoaded();
        ASSERT_EQ(remove()->isVisible(), c.removing);

        const QString logoLabel = c.removing ? kDeleteLogoLabel : kPostLogoLabel;
        // Only writes are held. Reads pass freely, so a picture the page fetches between the two
        // answers does not get stuck or count in awaitHeld.
        gate->holds = [](const HttpRequest& request) {
            return request.method != QLatin1String("GET");
        };
        const auto writeLogo = [&] { clickOn(c.removing ? remove() : pick()); };
        if (c.logoFirst) {
            writeLogo();
            // The second click waits until the first request has reached the gate, which fixes the
            // order in which the two start.
            awaitHeld(1);
            clickOn(save());
        } else {
            clickOn(save());
            awaitHeld(1);
            writeLogo();
        }
        // Both writes are now under way and unanswered, so they really overlap.
        awaitHeld(2);

        // Lets one write through and waits until the page has handled its answer before the other
        // may follow. The sign is the matching button being enabled again; for logo writes that is
        // the pick button even when removing, since the remove button is hidden afterwards.
        const auto settle = [&](const QString& label) {
            ASSERT_TRUE(gate->open(label));
            ASSERT_TRUE(driveUntil(
                [&] { return label == kPatchLabel ? save()->isEnabled() : pick()->isEnabled(); }));
            processEvents(3);
        };
        if (c.saveLast) {
            settle(logoLabel);
            settle(kPatchLabel);
        } else {
            settle(kPatchLabel);
            settle(logoLabel);
        }

        EXPECT_EQ(pick()->text(),
                  c.removing ? LetterheadPage::kPickLabel : LetterheadPage::kChangeLabel);
        EXPECT_EQ(remove()->isVisible(), !c.removing);
        EXPECT_EQ(previewShowsLogo(), !c.removing);
    }
}

// Six files that cannot be used as a logo, each with the message it must give, and no upload for
// any of them.
TEST_F(LetterheadPageTest, ALogoThatIsNoUsableImageIsRefusedWithAMessage)
{
    // Half the file still begins like a PNG, so a look at the first bytes is not enough to refuse
    // it.
    QByteArray truncated = smallPng();
    truncated.truncate(truncated.size() / 2);
    // Noise does not compress: a 1024-pixel square stays far above the server's limit.
    QImage noise(1024, 1024, QImage::Format_RGB32);
    // A fixed seed gives the same noise on each run. With 24 random bits a pixel the square
    // carries 1024 × 1024 × 3 bytes, about 3 MB, that the encoder cannot shrink.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    // A PNG whose header claims a 100,000-pixel square, never decoded whole.
    QByteArray bomb = smallPng();
    // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte signature
    // and the header chunk's length and type. Both are stored high byte first: 100,000 is
    // 0x000186A0, written as 00, 01, 86, A0.
    for (int at : {16, 20}) {
        const quint32 side = 100'000;
        bomb[at] = char(side >> 24);
        bomb[at + 1] = char(side >> 16);
        bomb[at + 2] = char(side >> 8);
        bomb[at + 3] = char(side);
    }
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString fileName;
        QString message;
    };
    // Neither of the first two is a picture, but only the one named png gets the unreadable-image
    // message; the pdf is told it is not an image. The last one is small in bytes and huge in
    // pixels, so a limit on file size alone would let it pass.
    const std::vector<Case> cases{
        {"not an image", QByteArray("%PDF-1.4 an invoice"), QStringLiteral("invoice.pdf"),
         InvoiceProfileController::kNotAnImageText},
        {"text named as an image", QByteArray("just some text"), QStringLiteral("logo.png"),
         InvoiceAttachmentsController::kUnreadableImageText},
        {"a cut off image", truncated, QStringLiteral("logo.png"),
         InvoiceAttachmentsController::kUnreadableImageText},
        {"an empty file", QByteArray(), QStringLiteral("logo.jpg"),
         InvoiceAttachmentsController::kUnreadableImageText},
        {"a huge file", encoded(noise, "png"), QStringLiteral("logo.png"),
         InvoiceProfileController::kTooLargeText},
        {"a huge image", bomb, QStringLiteral("logo.png"),
         InvoiceAttachmentsController::kUnreadableImageText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picked = LogoPickedFile{c.bytes, c.fileName};
        // A new page also brings a new snack bar host, so the wait below cannot be satisfied by
        // the message of the case before.
        openLoaded();
        clickOn(pick());
        ASSERT_TRUE(driveUntil([&] { return pick()->isEnabled() && !snackText().isEmpty(); }));
        EXPECT_EQ(snackText(), c.message);
        EXPECT_EQ(pick()->text(), LetterheadPage::kPickLabel);
    }
    // Counted once after the loop, so it covers all the cases together.
    EXPECT_EQ(seen(kPostLogo), 0);
}

} // namespace
} // namespace orvane
