#pragma once

// "/settings/mudian": the five steps of connecting the business to the tax system, as numbered
// cards one under the other in one scrolling column, each with whether the server counts it as
// done and its own actions; each action is one request whose answer (the whole new settings) the
// page then shows.

#include "mudian/models/mudian_settings.h"
#include "platform/providers/providers.h"
#include "widgets/kit/settings_page.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class MudianSettingsController;
class MudianStatusChip;
class ProgressSpinner;
class SwitchRow;

// A filled (or tonal) button that shows a small progress circle instead of its label while its
// step's action runs; disabled then, and when it has no action.
class StepActionButton : public QPushButton
{
    Q_OBJECT

public:
    StepActionButton(const QString& label, bool tonal, const QString& key,
                     QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setTonal(bool tonal);
    void setRunning(bool running);
    void setHasAction(bool hasAction);
    bool running() const { return m_running; }
    const QString& label() const { return m_label; }

private:
    void refresh();

    QString m_label;
    ProgressSpinner* m_spinner = nullptr;
    bool m_running = false;
    bool m_hasAction = true;
};

// The round step mark: a check on the primary colour when done, else the number.
class StepCircle : public QWidget
{
    Q_OBJECT

public:
    explicit StepCircle(int number, QWidget* parent = nullptr);
    void setDone(bool done);
    bool done() const { return m_done; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
    bool m_done = false;
};

// One numbered step: its mark, title, description and content.
class StepCard : public QWidget
{
    Q_OBJECT

public:
    StepCard(int number, QString title, QWidget* content, QWidget* parent = nullptr);
    void setDone(bool done);
    void setDescription(const QString& description);
    QString description() const;
    bool done() const;

private:
    StepCircle* m_circle = nullptr;
    QLabel* m_description = nullptr;
};

class MudianSettingsPage : public SettingsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("سامانه مؤدیان");
    static inline const QString kLoadingKey = QStringLiteral("mudian-settings-loading");
    static inline const QString kErrorKey = QStringLiteral("mudian-settings-error");
    static inline const QString kIntroChipKey = QStringLiteral("mudian-intro-chip");
    static inline const QString kRulesLinkKey = QStringLiteral("mudian-rules-link");
    static inline const QString kFiscalIdKey = QStringLiteral("mudian-fiscal-id-field");
    static inline const QString kEconomicCodeKey = QStringLiteral("mudian-economic-code-field");
    static inline const QString kSaveDetailsKey = QStringLiteral("mudian-save-details-button");
    static inline const QString kOrganizationKey = QStringLiteral("mudian-organization-field");
    static inline const QString kNationalIdKey = QStringLiteral("mudian-national-id-field");
    static inline const QString kCreateKeyKey = QStringLiteral("mudian-create-key-button");
    static inline const QString kCsrKey = QStringLiteral("mudian-csr");
    static inline const QString kCopyCsrKey = QStringLiteral("mudian-copy-csr-button");
    static inline const QString kCertificateKey = QStringLiteral("mudian-certificate-field");
    static inline const QString kUploadKey = QStringLiteral("mudian-upload-certificate-button");
    static inline const QString kSelfSignedKey = QStringLiteral("mudian-self-signed-button");
    static inline const QString kCheckKey = QStringLiteral("mudian-check-button");
    static inline const QString kCheckMessageKey = QStringLiteral("mudian-check-message");
    static inline const QString kEnabledKey = QStringLiteral("mudian-enabled-switch");
    static inline const QString kModeKey = QStringLiteral("mudian-mode-selector");
    static inline const QString kModeTextKey = QStringLiteral("mudian-mode-text");
    static inline const QString kOverviewKey = QStringLiteral("mudian-overview-button");
    static inline const QString kReplaceDialogKey = QStringLiteral("mudian-replace-key-dialog");
    static inline const QString kReplaceYesKey = QStringLiteral("mudian-replace-key-yes");
    static inline const QString kReplaceNoKey = QStringLiteral("mudian-replace-key-no");
    // "mudian-step-card-1" …: the step's card.
    static QString stepCardKey(int number);
    // "mudian-mode-dry_run", "mudian-mode-live".
    static QString modeKey(const QString& mode);

    static inline const QString kCreateKeyText = QStringLiteral("ساخت کلید و CSR");
    static inline const QString kNewKeyText = QStringLiteral("ساخت کلید تازه");
    static inline const QString kCsrCopiedText = QStringLiteral("CSR کپی شد.");
    // The certification authority is left unnamed: any one the business picks will do.
    static inline const QString kKeyStepText = QStringLiteral(
        "اوروان کلید امضا را روی سرور می‌سازد و هرگز نشانش نمی‌دهد. تو فقط «درخواست "
        "گواهی» (CSR) را به مرکز صدور گواهی می‌دهی.");
    static inline const QString kExpiredText =
        QStringLiteral("گواهی منقضی شده؛ گواهی تازه بگیر و دوباره بارگذاری کن.");
    static inline const QString kExpiresSoonText = QStringLiteral(
        "گواهی تا کمتر از ۳۰ روز دیگر منقضی می‌شود؛ گواهی تازه بگیر.");
    static inline const QString kPasteText = QStringLiteral(
        "فایل گواهی (.crt یا .cer) را با یک ویرایشگر متن باز کن و متنش را اینجا بچسبان.");
    static inline const QString kLiveCheckText = QStringLiteral(
        "اوروان با سازمان مالیاتی تماس می‌گیرد و فعال بودن حافظه و یکی بودن شماره‌ی "
        "اقتصادی را می‌سنجد.");
    static inline const QString kTrialCheckText = QStringLiteral(
        "در حالت آزمایشی اتصال واقعی بررسی نمی‌شود؛ هنگام رفتن به حالت واقعی بررسی "
        "می‌شود.");
    static inline const QString kLiveModeText = QStringLiteral(
        "حالت واقعی: فاکتورها به سازمان مالیاتی فرستاده می‌شوند.");
    static inline const QString kTrialModeText = QStringLiteral(
        "حالت آزمایشی: همه‌چیز ساخته و کنترل می‌شود ولی چیزی به سازمان نمی‌رود.");

    // Which steps the settings count as done, in order (a key is done when some step with that
    // key is).
    static std::array<bool, 5> stepsDone(const MudianSettings& settings);
    // The intro chip's status and label.
    static std::pair<QString, QString> introChip(const MudianSettings& settings);

    explicit MudianSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

    MudianSettingsController* controller() const { return m_controller; }

private:
    void buildWizard();
    QWidget* buildIntro();
    QWidget* detailsStep();
    QWidget* keyStep();
    QWidget* certificateStep();
    QWidget* checkStep();
    QWidget* enableStep();
    void apply(const MudianSettings& settings);
    void render();
    void renderSettings(const MudianSettings& settings);
    void renderRunning();
    QCoro::Task<> createKey();
    QCoro::Task<> openRules();
    void copyCsr();

    MudianSettingsController* m_controller = nullptr;
    MudianStatusChip* m_introChip = nullptr;
    QVBoxLayout* m_introChipSlot = nullptr;
    std::array<StepCard*, 5> m_cards{};

    QLineEdit* m_fiscalId = nullptr;
    QLineEdit* m_economicCode = nullptr;
    QLineEdit* m_organization = nullptr;
    QLineEdit* m_nationalId = nullptr;
    QPlainTextEdit* m_certificate = nullptr;
    StepActionButton* m_saveDetails = nullptr;
    StepActionButton* m_createKey = nullptr;
    QWidget* m_csrBox = nullptr;
    QPlainTextEdit* m_csr = nullptr;
    StepActionButton* m_upload = nullptr;
    StepActionButton* m_selfSigned = nullptr;
    StepActionButton* m_check = nullptr;
    QWidget* m_checkRow = nullptr;
    QLabel* m_checkIcon = nullptr;
    QLabel* m_checkMessage = nullptr;
    SwitchRow* m_enabled = nullptr;
    QWidget* m_modeSelector = nullptr;
    CatalogChip* m_dryRun = nullptr;
    CatalogChip* m_live = nullptr;
    QLabel* m_modeText = nullptr;
};

} // namespace orvane
