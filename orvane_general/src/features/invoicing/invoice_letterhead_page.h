#pragma once

// "/settings/invoice-profile": the seller block, logo, paper size, accent colour and print
// options of the business's invoices. The controller loads and writes; the page edits a local
// copy until it is saved.

#include "invoicing/models/invoice_profile.h"
#include "platform/providers/providers.h"
#include "widgets/kit/settings_page.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class CatalogChip;
class InvoiceProfileController;
class SwitchRow;

// A picked logo: its bytes and its file name.
struct LogoPickedFile
{
    QByteArray bytes;
    QString fileName;
};

// Nothing when the user cancelled or the file could not be read.
using InvoiceLogoPicker =
    std::function<QCoro::Task<std::optional<LogoPickedFile>>(QWidget* parent)>;

// The system's file dialog, images only.
QCoro::Task<std::optional<LogoPickedFile>> pickInvoiceLogo(QWidget* parent);

extern const Provider<InvoiceLogoPicker> invoiceLogoPickerProvider;

// A 44 by 44 round target holding the colour; a ring and a check when selected.
class ColorSwatchChoice : public QAbstractButton
{
    Q_OBJECT

public:
    ColorSwatchChoice(const QColor& color, const QString& label, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

class InvoiceLetterheadPage : public SettingsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("سربرگ و ظاهر فاکتور");
    static inline const QString kLoadingKey = QStringLiteral("invoice-profile-loading");
    static inline const QString kFormKey = QStringLiteral("invoice-profile-form");
    static inline const QString kSellerSectionKey =
        QStringLiteral("invoice-profile-seller-section");
    static inline const QString kLogoSectionKey = QStringLiteral("invoice-profile-logo-section");
    static inline const QString kLayoutSectionKey =
        QStringLiteral("invoice-profile-layout-section");
    static inline const QString kNameKey = QStringLiteral("invoice-profile-name-field");
    static inline const QString kNationalIdKey =
        QStringLiteral("invoice-profile-national-id-field");
    static inline const QString kEconomicCodeKey =
        QStringLiteral("invoice-profile-economic-code-field");
    static inline const QString kRegistrationKey =
        QStringLiteral("invoice-profile-registration-field");
    static inline const QString kPostalCodeKey =
        QStringLiteral("invoice-profile-postal-code-field");
    static inline const QString kPhoneKey = QStringLiteral("invoice-profile-phone-field");
    static inline const QString kAddressKey = QStringLiteral("invoice-profile-address-field");
    static inline const QString kFooterKey = QStringLiteral("invoice-profile-footer-field");
    static inline const QString kLogoPreviewKey = QStringLiteral("invoice-profile-logo-preview");
    static inline const QString kLogoPickKey = QStringLiteral("invoice-profile-logo-pick");
    static inline const QString kLogoRemoveKey = QStringLiteral("invoice-profile-logo-remove");
    static inline const QString kShowLogoKey = QStringLiteral("invoice-profile-show-logo-switch");
    static inline const QString kAmountWordsKey =
        QStringLiteral("invoice-profile-amount-words-switch");
    static inline const QString kSignaturesKey =
        QStringLiteral("invoice-profile-signatures-switch");
    static inline const QString kItemCodeKey = QStringLiteral("invoice-profile-item-code-switch");
    static inline const QString kLineNotesKey = QStringLiteral("invoice-profile-line-notes-switch");
    static inline const QString kSaveKey = QStringLiteral("invoice-profile-save-button");
    static inline const QString kPickLabel = QStringLiteral("انتخاب لوگو");
    static inline const QString kChangeLabel = QStringLiteral("تغییر لوگو");
    static QString paperKey(InvoicePaperSize size);
    static QString colorKey(InvoiceAccentColor color);

    InvoiceLetterheadPage(ProviderContainer& container, InvoiceLogoPicker pickLogo,
                          QWidget* parent = nullptr);

    // The profile the page would save now.
    InvoiceProfile draft() const;

private:
    QWidget* sellerSection();
    QWidget* logoSection();
    QWidget* layoutSection();
    void apply(const InvoiceProfile& profile);
    void render();
    void renderChoices();
    void refreshStyle();
    QCoro::Task<> pickLogo();

    InvoiceLogoPicker m_pickLogo;
    InvoiceProfileController* m_controller = nullptr;
    // Name, national id, economic code, registration number, postal code, phone.
    std::array<QLineEdit*, 6> m_lines{};
    QPlainTextEdit* m_address = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_remove = nullptr;
    QWidget* m_pickSpinner = nullptr;
    SwitchRow* m_showLogo = nullptr;
    SwitchRow* m_amountWords = nullptr;
    SwitchRow* m_signatures = nullptr;
    SwitchRow* m_itemCode = nullptr;
    SwitchRow* m_lineNotes = nullptr;
    std::array<CatalogChip*, 3> m_paperChips{};
    std::array<ColorSwatchChoice*, 7> m_swatches{};
    InvoicePaperSize m_paperSize = InvoicePaperSize::a4;
    InvoiceAccentColor m_accentColor = InvoiceAccentColor::teal;
    bool m_logoHeldFocus = false;
};

} // namespace orvane
