/*
 * Declares the page that collects a price watch and the sheet that finds its product. The page
 * keeps its answers in plain members, apart from the widgets that show them: handlers change the
 * answers, and the sync methods bring the widgets up to date. Typed text is the exception, since
 * it stays in the line edits and is read when a link is checked or the form submitted. The sheet
 * has its own search state and hands a single Product back through its closer.
 */
#pragma once

// "/price-radar/new": one watch in three steps — the product, where its market price comes from
// (a shop's page, checked on this device with a preview, or a price index) and what a change
// of that price does (the rule with its value, the mode and the optional limits).

#include "catalog/models/product.h"
#include "features/price_radar/radar_product_rows.h"
#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "price_radar/price_radar_models.h"
#include "widgets/kit/picker_sheet.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class OrvaneDropDown;
class BusyButton;
class ProgressSpinner;
class SoftCard;
class TextInputFilter;

class AddWatchPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("افزودن پایش قیمت");
    // The keys are set as object names, by which the widgets can be found. Those for kind,
    // direction and mode are also prefixes: their buttons add "-0" and "-1".
    static inline const QString kProductKey = QStringLiteral("add-watch-product");
    static inline const QString kKindKey = QStringLiteral("add-watch-kind");
    static inline const QString kUrlKey = QStringLiteral("add-watch-url");
    static inline const QString kUrlErrorKey = QStringLiteral("add-watch-url-error");
    static inline const QString kCheckKey = QStringLiteral("add-watch-check-link");
    static inline const QString kRequestSiteKey = QStringLiteral("add-watch-request-site");
    static inline const QString kPreviewErrorKey = QStringLiteral("add-watch-preview-error");
    static inline const QString kPreviewKey = QStringLiteral("add-watch-preview");
    static inline const QString kIndexKey = QStringLiteral("add-watch-index");
    static inline const QString kRuleKey = QStringLiteral("add-watch-rule");
    static inline const QString kRuleValueKey = QStringLiteral("add-watch-rule-value");
    static inline const QString kRuleValueErrorKey = QStringLiteral("add-watch-rule-value-error");
    static inline const QString kDirectionKey = QStringLiteral("add-watch-direction");
    static inline const QString kModeKey = QStringLiteral("add-watch-mode");
    static inline const QString kLimitsKey = QStringLiteral("add-watch-limits");
    static inline const QString kFloorKey = QStringLiteral("add-watch-floor");
    static inline const QString kCeilingKey = QStringLiteral("add-watch-ceiling");
    static inline const QString kMarginKey = QStringLiteral("add-watch-margin");
    static inline const QString kErrorKey = QStringLiteral("add-watch-error");
    static inline const QString kSubmitKey = QStringLiteral("add-watch-submit");
    static inline const QString kValueMissingText = QStringLiteral("مقدار را وارد کنید");
    // A value typed for the other offset rule (a grouped amount under a percent, say).
    static inline const QString kValueUnreadableText = QStringLiteral(
        "این مقدار برای قانون انتخاب‌شده معتبر نیست");
    // The widest the form's content becomes, in pixels; it is passed to the scroll area's
    // responsive padding.
    static constexpr int kMaxWidth = 640;

    // With a productId the page loads that product by itself; without one the user starts by
    // choosing it. The container is kept by reference and must outlive the page.
    AddWatchPage(ProviderContainer& container, std::optional<qint64> productId,
                 QWidget* parent = nullptr);

    // The rules a source kind offers, in the order shown.
    static std::vector<PriceRuleType> rulesFor(const QString& kind);

private:
    void build();
    // sync() covers the form's own state and syncCatalog() what comes from the catalog. Both need
    // the widgets from build().
    void sync();
    void syncCatalog();
    void setKind(const QString& kind);
    void setRule(PriceRuleType rule);
    // True only while the address in the field, trimmed, is the one the preview was fetched for.
    bool previewValid() const;
    QCoro::Task<> loadProduct(qint64 id);
    QCoro::Task<> chooseProduct();
    QCoro::Task<> checkLink();
    QCoro::Task<> submit();

    ProviderContainer& m_container;
    Subscription m_catalogSubscription;
    // The last catalog state received, kept so that a palette change can redraw the lists without
    // asking the provider again.
    AsyncValue<RadarCatalog> m_catalog;

    std::optional<Product> m_product;
    // Either "url" or "index". It goes into the draft as it is, and rulesFor() compares it as
    // text.
    QString m_kind = QStringLiteral("url");
    // Empty until the user picks an index. It survives rebuilding the drop-down and switching to a
    // link and back.
    std::optional<QString> m_indexCode;
    // Has to be one of rulesFor(m_kind); equal is the first rule for "url", which matches the
    // default kind above.
    PriceRuleType m_rule = PriceRuleType::equal;
    bool m_belowSource = true;
    PriceWatchMode m_mode = PriceWatchMode::notify;
    std::optional<LinkPreview> m_preview;
    // The address the check was started with, not necessarily the one in the field now;
    // previewValid() compares the two.
    std::optional<QString> m_previewedUrl;
    std::optional<QString> m_previewError;
    bool m_checking = false;
    // Set for the length of the create request; it blocks a second submit and drives the busy
    // button.
    bool m_submitting = false;
    // A message about the form as a whole, shown above the submit button. Errors of a single field
    // go straight to that field's label instead.
    std::optional<QString> m_submitError;

    // Widget pointers, null until build() fills them in. The widgets belong to the page's widget
    // tree, so nothing here deletes them, apart from the input filter that sync() replaces.
    SoftCard* m_productCard = nullptr;
    QButtonGroup* m_kindGroup = nullptr;
    QWidget* m_urlSection = nullptr;
    QLineEdit* m_url = nullptr;
    QLabel* m_urlError = nullptr;
    QToolButton* m_check = nullptr;
    ProgressSpinner* m_checkSpinner = nullptr;
    QWidget* m_sites = nullptr;
    QLabel* m_previewErrorLabel = nullptr;
    QWidget* m_previewHolder = nullptr;
    QWidget* m_indexSection = nullptr;
    // The drop-down, not to be confused with m_rule, which holds the rule chosen in it.
    OrvaneDropDown* m_rule_ = nullptr;
    QLabel* m_indexNote = nullptr;
    QWidget* m_valueRow = nullptr;
    QLabel* m_valueCaption = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_valueSuffix = nullptr;
    TextInputFilter* m_valueFilter = nullptr;
    QLabel* m_valueError = nullptr;
    QButtonGroup* m_directionGroup = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QLabel* m_modeNote = nullptr;
    QLineEdit* m_floor = nullptr;
    QLineEdit* m_ceiling = nullptr;
    QLineEdit* m_margin = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_submit = nullptr;
    // Identifies the preview card now on the page, empty when there is none. sync() rebuilds the
    // card only when this differs; clearing it forces a new one.
    QString m_shownPreviewKey;
};

// Searches the catalog as the user types; closes with the product chosen (a click, or Enter on a
// row or in the search field for the first one).
class ProductSearchSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSearchKey = QStringLiteral("add-watch-product-search");
    static inline const QString kListKey = QStringLiteral("add-watch-product-list");
    static inline const QString kLoadingKey = QStringLiteral("add-watch-product-loading");
    static inline const QString kErrorKey = QStringLiteral("add-watch-product-error");
    static inline const QString kEmptyKey = QStringLiteral("add-watch-product-empty");
    static inline const QString kFailedText = QStringLiteral("جستجوی کالا ممکن نشد.");
    static inline const QString kNoneText = QStringLiteral("کالایی پیدا نشد.");
    static QString rowKey(qint64 id) { return RadarProductRowDelegate::key(id); }

    // The closer is taken over by the sheet, and closing through it delivers the chosen product to
    // whoever opened the sheet.
    ProductSearchSheet(ProviderContainer& container, ModalCloser<Product> closer,
                       QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the list shows, as the picker sheets' lists read it: one page, never more.
    struct Found
    {
        // Starts as true because the constructor begins a search right away.
        bool loading = true;
        std::optional<QString> error;
        PagedItems<Product> items;
        bool hasMore = false;
        bool loadMoreFailed = false;
    };

    QCoro::Task<> search(QString text);
    void render();

    ProviderContainer& m_container;
    ModalCloser<Product> m_closer;
    // The number of the newest search. A search that resumes and finds another number here has
    // been overtaken and leaves the state alone.
    quint64 m_generation = 0;
    Found m_found;
    QLineEdit* m_field = nullptr;
    // Optional so that it can be built in the constructor's body, once the search field exists; it
    // is filled before the first render().
    std::optional<PickerSheetList<Product>> m_picker;
};

} // namespace orvane
