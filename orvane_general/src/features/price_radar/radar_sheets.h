#pragma once

// The radar's sheets: its terms, its pricing settings and the request for a further shop, with
// the terms check the screens run before they read pages on this device.

#include "price_radar/price_radar_models.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"
#include "widgets/text_input_filter.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace orvane {

// How every radar sheet opens: at most 560 wide, as tall as its content.
template<typename T>
QCoro::Task<std::optional<T>> showRadarSheet(QWidget* anchor, ModalBuilder<T> build)
{
    return showSheet<T>(anchor, std::move(build), SheetOptions{.maxWidth = 560});
}

// A left-to-right number field with its unit drawn at its end, its typing passed through `filter`.
QLineEdit* radarNumberField(const QString& key, const QString& suffix, InputFilter filter,
                            QWidget* parent);

class RadarTermsSheet : public DialogFrame
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("قوانین استفاده از رادار قیمت");
    static inline const QString kAgreeKey = QStringLiteral("radar-terms-agree");
    static inline const QString kAcceptKey = QStringLiteral("radar-terms-accept");
    static inline const QString kErrorKey = QStringLiteral("radar-terms-error");

    RadarTermsSheet(ProviderContainer& container, QString version, ModalCloser<bool> closer,
                    QWidget* parent = nullptr);

private:
    void accept();
    void render() override;

    ModalCloser<bool> m_closer;
    QString m_version;
    QCheckBox* m_agree = nullptr;
};

// True when the current terms are accepted, asking the user to accept them when they are not.
// A refusal of the server shows its message in `anchor`'s snack bar and answers false.
QCoro::Task<bool> ensureRadarTerms(QWidget* anchor, ProviderContainer& container);

class RadarSettingsSheet : public DialogFrame
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("تنظیمات رادار قیمت");
    static inline const QString kMarginKey = QStringLiteral("radar-settings-margin");
    static inline const QString kStepKey = QStringLiteral("radar-settings-step");
    static inline const QString kRoundingKey = QStringLiteral("radar-settings-rounding");
    static inline const QString kSaveKey = QStringLiteral("radar-settings-save");
    static inline const QString kErrorKey = QStringLiteral("radar-settings-error");
    static constexpr qint64 kRoundings[] = {1, 10000, 100000, 1000000};

    RadarSettingsSheet(ProviderContainer& container, RadarSettings settings,
                       ModalCloser<RadarSettings> closer, QWidget* parent = nullptr);

    qint64 chosenRounding() const;

private:
    void save();

    ModalCloser<RadarSettings> m_closer;
    RadarSettings m_given;
    QLineEdit* m_margin = nullptr;
    QLineEdit* m_step = nullptr;
    QButtonGroup* m_rounding = nullptr;
};

class SiteRequestSheet : public DialogFrame
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("درخواست سایت جدید");
    static inline const QString kNameKey = QStringLiteral("site-request-name");
    static inline const QString kNameErrorKey = QStringLiteral("site-request-name-error");
    static inline const QString kUrlKey = QStringLiteral("site-request-url");
    static inline const QString kNoteKey = QStringLiteral("site-request-note");
    static inline const QString kSubmitKey = QStringLiteral("site-request-submit");
    static inline const QString kErrorKey = QStringLiteral("site-request-error");

    SiteRequestSheet(ProviderContainer& container, ModalCloser<bool> closer,
                     QWidget* parent = nullptr);

private:
    void submit();

    ModalCloser<bool> m_closer;
    CheckedField<QLineEdit> m_name;
    QLineEdit* m_url = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

// Opens the site request sheet; after a request it says so in `anchor`'s snack bar.
QCoro::Task<> requestRadarSite(QWidget* anchor, ProviderContainer& container);

} // namespace orvane
