#pragma once

// "/settings/thank-you": the three automatic customer messages switched on or off, the note and
// social links of the page the customer sees, a sample of the message and what was sent, all
// saved with one button. Nothing is sent until it is pressed.

#include "platform/providers/providers.h"
#include "thank_you/models/thank_you_settings.h"
#include "widgets/kit/settings_page.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvane {

class SwitchRow;
class ThankYouSettingsController;

// A box with rounded corners drawn in the theme's colours, which it takes again when the palette
// changes: filled with the raised surface, or only outlined.
class ThemedFrame : public QFrame
{
    Q_OBJECT

protected:
    enum class Face { filled, outlined };

    ThemedFrame(Face face, QWidget* parent);
    // Puts the theme's colours on its parts, once they are made.
    virtual void refreshStyle() = 0;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Face m_face;
};

// The sample message: a caption and the line the customer gets.
class MessagePreview : public ThemedFrame
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("نمونه‌ی پیام");
    static QString lineFor(const QString& shopName);

    explicit MessagePreview(QWidget* parent = nullptr);
    void setShopName(const QString& shopName);
    QString line() const;

protected:
    void refreshStyle() override;

private:
    QLabel* m_caption = nullptr;
    QLabel* m_line = nullptr;
};

// One count, large, over its label; an emphasised one in the error colour.
class ThankYouStat : public ThemedFrame
{
    Q_OBJECT

public:
    ThankYouStat(const QString& key, QWidget* parent = nullptr);
    void setValue(qint64 count, const QString& label, bool emphasised = false);
    QString countText() const;
    QString labelText() const;
    bool emphasised() const { return m_emphasised; }

protected:
    void refreshStyle() override;

private:
    QLabel* m_count = nullptr;
    QLabel* m_label = nullptr;
    bool m_emphasised = false;
};

class ThankYouSettingsPage : public SettingsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("پیام تشکر از خرید");
    static inline const QString kLoadingKey = QStringLiteral("thank-you-loading");
    static inline const QString kFormKey = QStringLiteral("thank-you-form");
    static inline const QString kSwitchSectionKey = QStringLiteral("thank-you-switch-section");
    static inline const QString kEnabledKey = QStringLiteral("thank-you-enabled-switch");
    static inline const QString kPreviewKey = QStringLiteral("thank-you-preview");
    static inline const QString kNoticesSectionKey = QStringLiteral("notices-section");
    static inline const QString kDebtRemindersKey = QStringLiteral("debt-reminders-switch");
    static inline const QString kPaymentReceiptsKey = QStringLiteral("payment-receipts-switch");
    static inline const QString kRemindersStatKey = QStringLiteral("notice-stat-reminders");
    static inline const QString kReceiptsStatKey = QStringLiteral("notice-stat-receipts");
    static inline const QString kNoticesOpenedKey = QStringLiteral("notice-stat-opened");
    static inline const QString kPageSectionKey = QStringLiteral("thank-you-page-section");
    static inline const QString kNoteKey = QStringLiteral("thank-you-note-field");
    static inline const QString kNoteCounterKey = QStringLiteral("thank-you-note-counter");
    static inline const QString kStatsSectionKey = QStringLiteral("thank-you-stats-section");
    static inline const QString kStatsTitleKey = QStringLiteral("thank-you-stats-title");
    static inline const QString kSentKey = QStringLiteral("thank-you-stat-sent");
    static inline const QString kOpenedKey = QStringLiteral("thank-you-stat-opened");
    static inline const QString kSkippedKey = QStringLiteral("thank-you-stat-skipped");
    static inline const QString kFailedKey = QStringLiteral("thank-you-stat-failed");
    static inline const QString kSaveKey = QStringLiteral("thank-you-save-button");
    static constexpr int kNoteLimit = 300;
    // "thank-you-" + key + "-field".
    static QString socialKey(const QString& key);

    explicit ThankYouSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

    ThankYouSettingsController* controller() const { return m_controller; }
    // What a save would send now (the shop name is the controller's to fill).
    ThankYouUpdate draft() const;

private:
    void buildForm();
    void apply(const ThankYouSettings& settings);
    void render();
    void renderStats(const ThankYouSettings& settings);
    void limitNote();

    ThankYouSettingsController* m_controller = nullptr;
    SwitchRow* m_enabled = nullptr;
    SwitchRow* m_debtReminders = nullptr;
    SwitchRow* m_paymentReceipts = nullptr;
    MessagePreview* m_preview = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_noteCounter = nullptr;
    std::array<QLineEdit*, 6> m_socials{};
    ThankYouStat* m_remindersStat = nullptr;
    ThankYouStat* m_receiptsStat = nullptr;
    ThankYouStat* m_noticesOpenedStat = nullptr;
    QLabel* m_statsTitle = nullptr;
    ThankYouStat* m_sentStat = nullptr;
    ThankYouStat* m_openedStat = nullptr;
    ThankYouStat* m_skippedStat = nullptr;
    ThankYouStat* m_failedStat = nullptr;
};

} // namespace orvane
