/*
 * Builds the form that starts a price watch, and the sheet that searches for its product. build()
 * creates the widgets once; most handlers then change plain state members and call sync(), which
 * copies that state back into the widgets, while syncCatalog() redraws what depends on the catalog
 * of sites and indexes. Slow work runs in detached coroutines: fetching or choosing the product,
 * checking a link and submitting. A link has to be checked before submit() accepts it; the state
 * then becomes a draft that RadarActions turns into a watch. The sheet numbers its searches so
 * that a late answer cannot replace a newer one.
 */
#include "features/price_radar/add_watch_page.h"
#include "features/price_radar/radar_parts.h"

#include "features/price_radar/radar_sheets.h"
#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "formatting/money_format.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "price_radar/radar_labels.h"
#include "theme/orvane_theme.h"
#include "widgets/empty_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/event_hook.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/segment_buttons.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

QWidget* stepTitle(const QString& number, const QString& title)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(10);
    auto* circle = new QLabel(number);
    circle->setAlignment(Qt::AlignCenter);
    // The radius of 14 below is half of this fixed 28, which is what makes the square label round;
    // change the two together.
    circle->setFixedSize(28, 28);
    circle->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 14px;")
            .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
    line->addWidget(circle);
    line->addWidget(radarText(title, TextRole::titleMedium, scheme.onSurface, true), 1);
    return row;
}

// A row of exclusive buttons, each standing for the value of its id.
QButtonGroup* segments(const QString& key, const std::vector<std::pair<QString, QString>>& items,
                       QWidget* holder)
{
    // The key names the holder and, with the id appended, each button: "add-watch-kind" gives
    // "add-watch-kind-0" and "add-watch-kind-1".
    holder->setObjectName(key);
    auto* row = bareRow(holder, 0);
    auto* group = new QButtonGroup(holder);
    group->setExclusive(true);
    // Ids count from 0 in the order of the items. The click handlers and sync() use these numbers
    // directly, so reordering a caller's list means changing both of them as well.
    int id = 0;
    for (const auto& [label, icon] : items) {
        auto* button = new QPushButton(label, holder);
        // An empty icon name gives a button with text alone, as the direction buttons have.
        if (!icon.isEmpty())
            button->setIcon(materialIcon(icon, currentOrvaneTheme().scheme.onSurface, 18));
        makeSegment(button);
        button->setObjectName(key + QStringLiteral("-") + QString::number(id));
        group->addButton(button, id++);
        // The equal stretch shares the row's width evenly among the buttons, whatever the length
        // of their labels.
        row->addWidget(button, 1);
    }
    return group;
}

QString ruleText(PriceRuleType rule)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a rule is added.
    switch (rule) {
    case PriceRuleType::equal:
        return QStringLiteral("برابر با قیمت منبع");
    case PriceRuleType::offsetPercent:
        return QStringLiteral("منبع به‌علاوه یا منهای درصد");
    case PriceRuleType::offsetAmount:
        return QStringLiteral("منبع به‌علاوه یا منهای یک مبلغ");
    case PriceRuleType::none:
        return QStringLiteral("فقط پایش، بدون قیمت‌گذاری");
    case PriceRuleType::indexFollow:
        return QStringLiteral("قیمت من همراه با تغییر نرخ");
    }
    // Reached only by a value that matches no case; the rule would then be listed with an empty
    // text.
    return QString();
}

} // namespace

AddWatchPage::AddWatchPage(ProviderContainer& container, std::optional<qint64> productId,
                           QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("add-watch-page"));
    // Must come first: the catalog listener, syncCatalog() and sync() all dereference widget
    // pointers that are null until build() has run.
    build();
    m_catalogSubscription =
        m_container.listen(priceRadarCatalogProvider, [this](const auto&, const auto& next) {
            m_catalog = next;
            syncCatalog();
        });
    // The listener above deals with later changes; this read takes the state the catalog has now,
    // so the first syncCatalog() already shows a list, an error or a spinner.
    m_catalog = m_container.read(priceRadarCatalogProvider);
    syncCatalog();
    sync();
    // Starts after the first sync(), so the card shows its prompt until the product arrives, and
    // the rest of the form can be filled in meanwhile.
    if (productId)
        runDetached(loadProduct(*productId));
    // Colors are written into labels and icons when they are created, so the parts that the two
    // sync methods rebuild have to be made again for a new palette.
    onPaletteChange(this, [this] {
        if (!m_submit)
            return;
        // The key describes the preview's content and not its colors. Without clearing it, sync()
        // would find the key unchanged and keep the card drawn in the old palette.
        m_shownPreviewKey.clear();
        syncCatalog();
        sync();
    });
}

std::vector<PriceRuleType> AddWatchPage::rulesFor(const QString& kind)
{
    // Any kind other than "index" gets the shop rules. Order matters twice: setKind() selects the
    // first entry, and the drop-down's positions are indexes into this list.
    if (kind == QLatin1String("index"))
        return {PriceRuleType::indexFollow, PriceRuleType::none};
    return {PriceRuleType::equal, PriceRuleType::offsetPercent, PriceRuleType::offsetAmount,
            PriceRuleType::none};
}

void AddWatchPage::build()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
    const QString unit = currencyUnitLabel(formatter.unit());
    auto* page = bareColumn(this, 0);
    page->addWidget(new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));

    auto* content = new QWidget;
    auto* column = bareColumn(content, 10);

    // 1. The product.
    column->addWidget(stepTitle(QStringLiteral("۱"), QStringLiteral("کدام کالا؟")));
    m_productCard = new SoftCard;
    m_productCard->setObjectName(kProductKey);
    m_productCard->setOnTap([this] { runDetached(chooseProduct()); });
    m_productCard->setPadding(QMargins(14, 12, 14, 12));
    column->addWidget(m_productCard);

    // 2. The source.
    column->addWidget(stepTitle(QStringLiteral("۲"), QStringLiteral("قیمت بازار از کجا بیاید؟")));
    auto* kinds = new QWidget;
    // Id 0 is the link and id 1 the market rate; sync() uses the same numbers when it checks a
    // button.
    m_kindGroup =
        segments(kKindKey,
                 {{QStringLiteral("لینک کالا"), QStringLiteral("link")},
                  {QStringLiteral("نرخ دلار و طلا"), QStringLiteral("currency_exchange")}},
                 kinds);
    connect(m_kindGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setKind(id == 1 ? QStringLiteral("index") : QStringLiteral("url")); });
    column->addWidget(kinds);

    m_urlSection = new QWidget;
    auto* urlColumn = bareColumn(m_urlSection, 6);
    urlColumn->addWidget(fieldCaption(QStringLiteral("لینک همین کالا در سایت دیگر"), this));
    auto* urlRow = new QHBoxLayout;
    m_url = leftToRightField(kUrlKey, this);
    m_url->setPlaceholderText(QStringLiteral("https://"));
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_url->setAccessibleName(QStringLiteral("لینک همین کالا در سایت دیگر"));
    urlRow->addWidget(m_url, 1);
    m_check = new QToolButton;
    m_check->setObjectName(kCheckKey);
    m_check->setIcon(materialIcon(QStringLiteral("search"), scheme.primary, 22));
    m_check->setToolTip(QStringLiteral("بررسی لینک"));
    m_check->setAccessibleName(QStringLiteral("بررسی لینک"));
    m_check->setAutoRaise(true);
    urlRow->addWidget(m_check);
    m_checkSpinner = new ProgressSpinner(20);
    urlRow->addWidget(m_checkSpinner);
    urlColumn->addLayout(urlRow);
    m_urlError = errorLine(this, Qt::AlignLeading);
    m_urlError->setObjectName(kUrlErrorKey);
    urlColumn->addWidget(m_urlError);
    m_sites = new QWidget;
    // Constructed with a parent widget, the layout installs itself as that widget's layout, so
    // syncCatalog() can reach it through m_sites->layout() and no pointer needs keeping.
    new QVBoxLayout(m_sites);
    m_sites->layout()->setContentsMargins(0, 0, 0, 0);
    urlColumn->addWidget(m_sites);
    auto* request = new QPushButton(QStringLiteral(
        "سایت دیگری می‌خواهید؟ درخواست سایت جدید"));
    request->setObjectName(kRequestSiteKey);
    request->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(request, &QPushButton::clicked, this,
            [this] { runDetached(requestRadarSite(this, m_container)); });
    urlColumn->addWidget(request, 0, Qt::AlignLeading);
    m_previewErrorLabel = radarText(QString(), TextRole::bodyMedium, scheme.error);
    m_previewErrorLabel->setObjectName(kPreviewErrorKey);
    urlColumn->addWidget(m_previewErrorLabel);
    m_previewHolder = new QWidget;
    new QVBoxLayout(m_previewHolder);
    m_previewHolder->layout()->setContentsMargins(0, 0, 0, 0);
    urlColumn->addWidget(m_previewHolder);
    column->addWidget(m_urlSection);
    // Each edit goes through sync() because the text decides two things: whether the check button
    // is enabled, and whether the preview on show still belongs to this address.
    connect(m_url, &QLineEdit::textChanged, this, [this] { sync(); });
    // Enter is not stopped by the disabled check button, so checkLink() itself turns away an empty
    // address.
    connect(m_url, &QLineEdit::returnPressed, this, [this] { runDetached(checkLink()); });
    connect(m_check, &QToolButton::clicked, this, [this] { runDetached(checkLink()); });

    m_indexSection = new QWidget;
    new QVBoxLayout(m_indexSection);
    m_indexSection->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_indexSection);

    // 3. The rule.
    column->addWidget(stepTitle(QStringLiteral("۳"), QStringLiteral("با تغییر قیمت چه شود؟")));
    column->addWidget(fieldCaption(QStringLiteral("قانون قیمت‌گذاری"), this));
    m_rule_ = new OrvaneDropDown(this);
    m_rule_->setObjectName(kRuleKey);
    m_rule_->setAccessibleName(QStringLiteral("قانون قیمت‌گذاری"));
    // The position is looked up in the list for the current kind, the same list sync() fills the
    // drop-down from. Under "index", position 1 is none; under "url" it is offsetPercent.
    connect(m_rule_, &OrvaneDropDown::activated, this, [this](int index) {
        const std::vector<PriceRuleType> rules = rulesFor(m_kind);
        if (index >= 0 && index < int(rules.size()))
            setRule(rules[index]);
    });
    column->addWidget(m_rule_);
    m_indexNote = radarText(
        QStringLiteral(
            "قیمت فعلی کالا و نرخ امروز مبنا قرار می‌گیرند؛ هر وقت "
            "نرخ بالا یا پایین رفت، قیمت پیشنهادی به همان نسبت تغییر "
            "می‌کند."),
        TextRole::bodySmall, mutedColor());
    column->addWidget(m_indexNote);

    m_valueRow = new QWidget;
    auto* valueLine = bareRow(m_valueRow);
    auto* valueColumn = new QVBoxLayout;
    m_valueCaption = fieldCaption(QString(), this);
    valueColumn->addWidget(m_valueCaption);
    // Starts with the percent format and no suffix. The first offset rule shown makes sync() set
    // the suffix, since "٪" or a currency unit differs from the empty text.
    m_value = radarNumberField(kRuleValueKey, QString(), percentInputFormatter, this);
    // The field comes back as a plain line edit, so its suffix label and input filter are looked
    // up among its children. sync() needs both to switch the field between percent and amount.
    m_valueSuffix = m_value->findChild<QLabel*>(QStringLiteral("radar-field-suffix"));
    m_valueFilter = m_value->findChild<TextInputFilter*>();
    valueColumn->addWidget(m_value);
    m_valueError = errorLine(this, Qt::AlignLeading);
    m_valueError->setObjectName(kRuleValueErrorKey);
    valueColumn->addWidget(m_valueError);
    valueLine->addLayout(valueColumn, 1);
    auto* directions = new QWidget;
    m_directionGroup = segments(
        kDirectionKey,
        {{QStringLiteral("کمتر از منبع"), QString()}, {QStringLiteral("بیشتر از منبع"), QString()}},
        directions);
    // Id 0 is "below the source", matching the order of the labels above. The side is kept apart
    // from the typed number and joined to it in submit().
    connect(m_directionGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_belowSource = id == 0;
        sync();
    });
    valueLine->addWidget(directions, 1, Qt::AlignBottom);
    column->addWidget(m_valueRow);

    auto* modes = new QWidget;
    m_modeGroup = segments(kModeKey,
                           {{QStringLiteral("فقط خبرم کن"), QStringLiteral("notifications")},
                            {QStringLiteral("قیمت پیشنهاد بده"), QStringLiteral("bolt")}},
                           modes);
    // Id 1 is suggest and anything else is notify, in the order of the labels above.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_mode = id == 1 ? PriceWatchMode::suggest : PriceWatchMode::notify;
        sync();
    });
    column->addWidget(modes);
    m_modeNote = radarText(QString(), TextRole::bodySmall, mutedColor());
    column->addWidget(m_modeNote);

    // The optional limits, folded at first.
    auto* limitsBody = new QWidget;
    auto* limitsColumn = bareColumn(limitsBody);
    auto* toggle = new QToolButton;
    toggle->setObjectName(kLimitsKey);
    toggle->setText(QStringLiteral(
        "محدودیت‌های قیمت (اختیاری)\nکف و سقف قیمت، حاشیه سود"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(materialIcon(QStringLiteral("expand_more"), mutedColor(), 20));
    toggle->setAutoRaise(true);
    toggle->setCheckable(true);
    // Expanding sideways makes the full width of the card clickable, not just the text.
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    limitsColumn->addWidget(toggle);
    auto* limitFields = new QWidget;
    auto* fields = bareColumn(limitFields);
    fields->addWidget(fieldCaption(QStringLiteral("کف قیمت"), this));
    m_floor = radarNumberField(kFloorKey, unit, thousandsSeparatorInputFormatter, this);
    fields->addWidget(m_floor);
    fields->addWidget(fieldCaption(QStringLiteral("سقف قیمت"), this));
    m_ceiling = radarNumberField(kCeilingKey, unit, thousandsSeparatorInputFormatter, this);
    fields->addWidget(m_ceiling);
    fields->addWidget(fieldCaption(QStringLiteral("حداقل حاشیه سود برای این کالا"), this));
    m_margin = radarNumberField(kMarginKey, QStringLiteral("٪"), percentInputFormatter, this);
    fields->addWidget(m_margin);
    fields->addWidget(radarText(
        QStringLiteral(
            "خالی بگذارید تا مقدار پیش‌فرض تنظیمات رادار استفاده "
            "شود."),
        TextRole::bodySmall, mutedColor()));
    // Folding only hides the fields. submit() reads them either way, so a limit typed and then
    // folded away still goes into the draft.
    limitFields->hide();
    limitsColumn->addWidget(limitFields);
    // Whether the limits are open lives in the toggle's checked state alone; sync() does not touch
    // it, so other changes to the form never fold them.
    connect(toggle, &QToolButton::toggled, this, [toggle, limitFields](bool open) {
        limitFields->setVisible(open);
        toggle->setIcon(
            materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                         mutedColor(), 20));
    });
    auto* limitsCard = new SoftCard(limitsBody);
    limitsCard->setFlat(true);
    limitsCard->setPadding(QMargins(8, 4, 8, 8));
    column->addWidget(limitsCard);

    m_error = radarText(QString(), TextRole::bodyMedium, scheme.error);
    m_error->setObjectName(kErrorKey);
    column->addWidget(m_error);
    m_submit = new BusyButton(QStringLiteral("شروع پایش"), kSubmitKey);
    connect(m_submit, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    // At its text's width at the start, not a pill across the form.
    column->addWidget(m_submit, 0, Qt::AlignLeading);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("add-watch-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    ResponsiveScrollPadding::install(scroll, kMaxWidth, QMargins(16, 16, 16, 32));
    page->addWidget(scroll, 1);
}

// A preview counts only for the exact address it was fetched for. After checking "abc", typing
// "abcd" makes it invalid, and deleting the "d" makes it valid again without a new check. Spaces
// around the text make no difference, because both sides are trimmed.
bool AddWatchPage::previewValid() const
{
    return m_preview && m_previewedUrl == m_url->text().trimmed();
}

// The rule must belong to the new kind's list, so it falls back to that list's first entry: equal
// for "url", indexFollow for "index". The typed address, its preview and the chosen index are left
// alone, so switching back finds them as they were.
void AddWatchPage::setKind(const QString& kind)
{
    m_kind = kind;
    m_rule = rulesFor(kind).front();
    m_mode = PriceWatchMode::notify;
    // The message may concern the source just left, such as an unchecked link, so it does not
    // survive the switch.
    m_submitError.reset();
    sync();
}

void AddWatchPage::setRule(PriceRuleType rule)
{
    m_rule = rule;
    // With no rule there is no price to suggest, so the mode returns to notify; sync() also
    // disables the suggest button for this rule.
    if (rule == PriceRuleType::none)
        m_mode = PriceWatchMode::notify;
    sync();
}

// Brings the widgets in line with the state members. It can be called after any change and as
// often as needed: the setChecked() calls do not emit idClicked, which comes from clicks alone, so
// the group handlers are not entered again.
void AddWatchPage::sync()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);

    // The product card.
    auto* product = new QWidget;
    auto* productRow = bareRow(product, 10);
    productRow->addWidget(homeIcon(QStringLiteral("inventory_2"), scheme.primary, 24));
    if (m_product) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = radarText(m_product->name, TextRole::titleSmall, scheme.onSurface, true);
        name->setObjectName(QStringLiteral("add-watch-product-name"));
        texts->addWidget(name);
        texts->addWidget(new MoneyText(m_product->salePrice));
        productRow->addLayout(texts, 1);
    } else {
        productRow->addWidget(
            radarText(QStringLiteral("انتخاب کالا"), TextRole::bodyLarge, scheme.onSurface), 1);
    }
    productRow->addWidget(homeIcon(QStringLiteral("expand_more"), mutedColor(), 22));
    // The card's content is built anew on each call, so a changed name or price needs no update
    // path of its own.
    m_productCard->setChild(product);

    const bool url = m_kind == QLatin1String("url");
    m_kindGroup->button(url ? 0 : 1)->setChecked(true);
    m_urlSection->setVisible(url);
    m_indexSection->setVisible(!url);
    const bool typed = !m_url->text().trimmed().isEmpty();
    // The button and the spinner take turns in the same row. While a check runs there is no button
    // to press, and checkLink() refuses a second start by Enter.
    m_check->setVisible(!m_checking);
    m_check->setEnabled(typed);
    m_checkSpinner->setVisible(m_checking);
    m_previewErrorLabel->setText(m_previewError.value_or(QString()));
    m_previewErrorLabel->setVisible(m_previewError.has_value());

    // The preview, rebuilt only when what it shows changes.
    const QString previewKey = previewValid() ? m_preview->url + m_preview->siteName : QString();
    if (previewKey != m_shownPreviewKey) {
        m_shownPreviewKey = previewKey;
        clearLayout(m_previewHolder->layout());
        if (previewValid()) {
            const LinkPreview& preview = *m_preview;
            const auto [body, stack] = columnBox(4);
            auto* top = new QHBoxLayout;
            top->addWidget(homeIcon(QStringLiteral("check_circle"), successColor(), 20), 0,
                           Qt::AlignTop);
            // A page that gave no title, or an empty one, is described by the name of its site
            // instead.
            auto* title = radarText(preview.title && !preview.title->isEmpty()
                                        ? *preview.title
                                        : QStringLiteral("کالا در ") + preview.siteName,
                                    TextRole::titleSmall, scheme.onSurface, true);
            title->setObjectName(QStringLiteral("add-watch-preview-title"));
            // Room for two lines and a little slack: with a line spacing of 20 the title is cut at
            // 44 pixels, so a long shop title cannot push the price far down.
            title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
            top->addWidget(title, 1);
            stack->addLayout(top);
            stack->addWidget(radarText(QStringLiteral("این همان کالاست؟ قیمت فعلی در ") +
                                           preview.siteName + QStringLiteral(":"),
                                       TextRole::bodySmall, mutedColor()));
            auto* price = new MoneyText(preview.price);
            price->setObjectName(QStringLiteral("add-watch-preview-price"));
            stack->addWidget(price);
            if (preview.inStock == false) {
                auto* out = radarText(QStringLiteral("در حال حاضر ناموجود است"),
                                      TextRole::bodySmall, scheme.error);
                out->setObjectName(QStringLiteral("add-watch-preview-out"));
                stack->addWidget(out);
            }
            auto* card = radarCard(body, kPreviewKey, QMargins(12, 10, 12, 10), true);
            m_previewHolder->layout()->addWidget(card);
        }
    }

    // The rule and what goes with it.
    const std::vector<PriceRuleType> rules = rulesFor(m_kind);
    {
        // Clearing and refilling must not look like a choice by the user. The braces end the
        // blocker's life right after the refill, so real choices are heard again.
        const QSignalBlocker quiet(m_rule_);
        m_rule_->clear();
        // Position 0 is the fallback if m_rule is not in the list; setKind() avoids that by taking
        // the rule from the same list.
        int current = 0;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            m_rule_->addItem(ruleText(rules[i]), toWire(rules[i]));
            if (rules[i] == m_rule)
                current = int(i);
        }
        m_rule_->setCurrentIndex(current);
    }
    m_indexNote->setVisible(m_rule == PriceRuleType::indexFollow);
    const bool amount = m_rule == PriceRuleType::offsetAmount;
    // These are the two rules that need a number and a side; for the others the whole row
    // disappears, and submit() ignores what was typed there.
    const bool offset = amount || m_rule == PriceRuleType::offsetPercent;
    m_valueRow->setVisible(offset);
    if (offset) {
        const QString caption = amount ? QStringLiteral("مبلغ") : QStringLiteral("درصد");
        m_valueCaption->setText(caption);
        m_value->setAccessibleName(caption);
        const QString suffix = amount ? currencyUnitLabel(formatter.unit()) : QStringLiteral("٪");
        // The suffix doubles as a record of the format now installed, so the filter is replaced
        // only when the field really changes between percent and amount, not on each sync().
        if (m_valueSuffix && m_valueSuffix->text() != suffix) {
            m_valueSuffix->setText(suffix);
            // Keeps typed text from running under the suffix: a suffix 24 pixels wide reserves 24
            // + 16 = 40 pixels at that edge.
            m_value->setTextMargins(0, 0,
                                    m_valueSuffix->fontMetrics().horizontalAdvance(suffix) + 16, 0);
            // The text stays as typed; only later typing follows the new rule's format.
            delete m_valueFilter;
            // The new filter is remembered so that the next switch can delete it; with the old one
            // left in place, both formats would work on the same keystrokes.
            m_valueFilter =
                installInputFilters(m_value, {amount ? InputFilter(thousandsSeparatorInputFormatter)
                                                     : InputFilter(percentInputFormatter)});
        }
    }
    // The buttons follow the state even when the change did not come from a click on them, as when
    // setKind() puts the mode back to notify.
    m_directionGroup->button(m_belowSource ? 0 : 1)->setChecked(true);
    m_modeGroup->button(m_mode == PriceWatchMode::suggest ? 1 : 0)->setChecked(true);
    m_modeGroup->button(1)->setEnabled(m_rule != PriceRuleType::none);
    m_modeNote->setText(
        m_mode == PriceWatchMode::suggest
            ? QStringLiteral(
                  "قیمت پیشنهادی آماده می‌شود و با یک ضربه اعمال می‌کنید. هیچ قیمتی "
                  "بدون تأیید شما عوض نمی‌شود.")
            : QStringLiteral(
                  "فقط هنگام تغییر قابل‌توجه قیمت بازار به شما اطلاع داده می‌شود."));

    m_error->setText(m_submitError.value_or(QString()));
    m_error->setVisible(m_submitError.has_value());
    m_submit->setBusy(m_submitting);
}

// Redraws the supported sites and the index chooser from the last catalog state. Both areas are
// emptied first, so repeated calls do not pile up widgets. It is separate from sync() so that
// typing in the form does not rebuild the index drop-down.
void AddWatchPage::syncCatalog()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    clearLayout(m_sites->layout());
    clearLayout(m_indexSection->layout());
    const RadarCatalog* catalog = m_catalog.valueOrNull();
    // A value is tested before the error, so a catalog that is present gets shown whatever else
    // the state carries. In the other two branches the site area stays empty, and the message or
    // spinner appears in the index section.
    if (catalog) {
        if (catalog->sites.empty()) {
            m_sites->layout()->addWidget(radarText(
                QStringLiteral(
                    "هنوز سایتی برای پایش فعال نشده است؛ می‌توانید درخواست "
                    "دهید."),
                TextRole::bodySmall, mutedColor()));
        } else {
            m_sites->layout()->addWidget(
                radarText(QStringLiteral("سایت‌های پشتیبانی‌شده:"),
                          TextRole::bodySmall, mutedColor()));
            auto* chips = new QWidget;
            chips->setObjectName(QStringLiteral("add-watch-sites"));
            auto* flow = new FlowLayout(chips, 6);
            for (const RadarSite& site : catalog->sites)
                flow->addWidget(countPill(site.name, scheme.onSurfaceVariant));
            m_sites->layout()->addWidget(chips);
        }
        m_indexSection->layout()->addWidget(fieldCaption(QStringLiteral("نرخ بازار"), this));
        auto* indexes = new OrvaneDropDown;
        indexes->setObjectName(kIndexKey);
        indexes->setAccessibleName(QStringLiteral("نرخ بازار"));
        for (const RadarIndex& index : catalog->indexes)
            indexes->addItem(index.name, index.code);
        // The drop-down is new each time, so the choice is restored from m_indexCode by its code
        // and not by position, which may differ in a new catalog. With nothing chosen yet, -1
        // leaves it without a selection.
        indexes->setCurrentIndex(m_indexCode ? indexes->findData(*m_indexCode) : -1);
        // No sync() here: the drop-down already shows the choice, and submit() is what reads the
        // code.
        connect(indexes, &OrvaneDropDown::activated, this, [this, indexes](int i) {
            if (i >= 0)
                m_indexCode = indexes->itemData(i).toString();
        });
        m_indexSection->layout()->addWidget(indexes);
    } else if (m_catalog.hasError()) {
        m_indexSection->layout()->addWidget(
            radarText(QStringLiteral("فهرست نرخ‌ها بارگذاری نشد."),
                      TextRole::bodyMedium, mutedColor()));
    } else {
        m_indexSection->layout()->addWidget(new ProgressSpinner(28));
    }
}

QCoro::Task<> AddWatchPage::loadProduct(qint64 id)
{
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        // Assigned only when the call succeeds; a failure jumps to the handler and leaves
        // m_product untouched.
        m_product = co_await guarded(this, actions->product(id));
        sync();
    } catch (...) {
        // The card keeps asking for a choice.
    }
}

QCoro::Task<> AddWatchPage::chooseProduct()
{
    try {
        // The sheet is built from a lambda that captures this pointer by value, so the builder
        // does not refer to a local of the coroutine.
        ProviderContainer* scope = &m_container;
        const std::optional<Product> chosen =
            co_await guarded(this, showSheet<Product>(
                                       this,
                                       [scope](ModalCloser<Product> closer) -> QWidget* {
                                           return new ProductSearchSheet(*scope, std::move(closer));
                                       },
                                       SheetOptions{.maxWidth = 640, .heightFactor = 0.7}));
        // A sheet closed without a choice gives an empty result, and the product selected earlier
        // stays.
        if (chosen) {
            m_product = *chosen;
            sync();
        }
    } catch (...) {
    }
}

// Fetches the page behind the typed address and keeps the result as the preview that submit()
// requires. The terms come first; then m_checking is true until the request has ended one way or
// another.
QCoro::Task<> AddWatchPage::checkLink()
{
    // A copy taken at the start: the field stays editable while the request runs, and the result
    // has to be tied to the address that was really fetched.
    const QString address = m_url->text().trimmed();
    if (address.isEmpty() || m_checking)
        co_return;
    try {
        const bool accepted = co_await guarded(this, ensureRadarTerms(this, m_container));
        // Declining the terms ends here, before anything has changed, so an earlier preview or
        // error stays on the page.
        if (!accepted)
            co_return;
        m_checking = true;
        m_previewError.reset();
        // Dropped before the request, so that a failed check cannot leave an older preview that
        // submit() would still accept.
        m_preview.reset();
        sync();
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        try {
            LinkPreview preview = co_await guarded(this, actions->checkLink(address));
            m_preview = std::move(preview);
            // Stored with the copy and not with the field's present text. If the user edited the
            // address meanwhile, previewValid() is false and the answer is not shown for the wrong
            // link.
            m_previewedUrl = address;
        } catch (const PriceRadarException& refused) {
            // A refusal brings its own text, while a fetch failure carries a code that is turned
            // into a label. Both fall through to the common end below, which stops the spinner and
            // shows the message.
            m_previewError = refused.message();
        } catch (const PriceFetchFailure& failed) {
            m_previewError = radarFailureLabel(failed.code());
        }
        m_checking = false;
        sync();
    } catch (...) {
        // Other failures, also those from the terms step, only end the busy state; no message is
        // set for them.
        m_checking = false;
        sync();
    }
}

// Works in stages, each stopping at its own problem: checks of single fields, checks of the whole
// form, the draft, then the request. m_submitting keeps a second click from creating another watch
// while the first is under way.
QCoro::Task<> AddWatchPage::submit()
{
    if (m_submitting)
        co_return;
    const bool url = m_kind == QLatin1String("url");
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
    const bool offset =
        m_rule == PriceRuleType::offsetAmount || m_rule == PriceRuleType::offsetPercent;

    // The fields' own checks first, each under its field.
    bool fieldsValid = true;
    // Errors from the previous attempt are cleared first, so a field that has been corrected loses
    // its message.
    setErrorText(m_urlError, QString());
    setErrorText(m_valueError, QString());
    if (url && m_url->text().trimmed().isEmpty()) {
        setErrorText(m_urlError, QStringLiteral("لینک را وارد کنید"));
        fieldsValid = false;
    }
    // Stays empty for rules without an offset, so a number left over in the hidden field does not
    // reach the draft.
    std::optional<qint64> ruleValue;
    if (offset) {
        const QString typed = m_value->text().trimmed();
        ruleValue = ruleValueFromText(m_rule, typed, m_belowSource, formatter);
        // The empty case is tested before the unreadable one, since an empty field deserves the
        // "enter a value" message and not the "not valid" one.
        if (typed.isEmpty()) {
            setErrorText(m_valueError, kValueMissingText);
            fieldsValid = false;
        } else if (!ruleValue) {
            // A watch without the value the user typed would price differently from what they
            // asked for: refuse it here.
            setErrorText(m_valueError, kValueUnreadableText);
            fieldsValid = false;
        }
    }
    if (!fieldsValid)
        co_return;
    // One message at a time, in the order of the steps on the page. It is reached only when the
    // fields are valid, so an empty link is reported under its field before a missing product is
    // mentioned.
    if (!m_product)
        m_submitError = QStringLiteral("ابتدا کالا را انتخاب کنید.");
    else if (url && !previewValid())
        m_submitError = QStringLiteral("ابتدا لینک را بررسی کنید تا مطمئن شویم همان کالاست.");
    else if (!url && !m_indexCode)
        m_submitError = QStringLiteral("نرخ بازار را انتخاب کنید.");
    else
        m_submitError.reset();
    if (m_submitError) {
        sync();
        co_return;
    }

    // From here on the checks above guarantee a product, and either a valid preview or an index
    // code, which is why the optionals are dereferenced without another test.
    PriceWatchDraft draft;
    draft.productId = m_product->id;
    draft.sourceKind = m_kind;
    // For a link, the address recorded in the preview is used and not the text in the field.
    draft.source = url ? m_preview->url : *m_indexCode;
    draft.ruleType = m_rule;
    draft.ruleValue = ruleValue;
    // Repeats the condition from setRule(), so the draft cannot combine suggest with no rule even
    // if m_mode were changed elsewhere.
    draft.mode = m_rule == PriceRuleType::none ? PriceWatchMode::notify : m_mode;
    // Reads a limit in the user's currency format. A blank field gives an empty optional, not
    // zero, so "no floor" and "a floor of 0" stay different.
    const auto money = [&](const QLineEdit* field) -> std::optional<qint64> {
        const QString typed = field->text().trimmed();
        return typed.isEmpty() ? std::nullopt : formatter.parseInput(typed);
    };
    draft.floorPrice = money(m_floor);
    draft.ceilingPrice = money(m_ceiling);
    draft.minMarginPercent = readRadarDecimal(m_margin->text());
    // The reading the user has just confirmed goes along with the draft; an index watch has none.
    if (url)
        draft.reading = *m_preview;

    m_submitting = true;
    // Shows the busy button before the coroutine is suspended on the request.
    sync();
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        const PriceWatch watch = co_await guarded(this, actions->create(draft));
        // Looked up from this page before navigating away from it; the message is then shown
        // through the host, over the page that follows.
        SnackBarHost* host = SnackBarHost::of(this);
        m_container.read(routerProvider)->go(QStringLiteral("/price-radar"));
        if (host)
            host->show(SnackBar{.text = QStringLiteral("پایش %1 شروع شد.").arg(watch.productName)});
    } catch (const PriceRadarException& refused) {
        // The busy state is lifted only on failure. What was typed is still in the form, so the
        // user can correct it and submit again; after success the page is being left and the
        // button stays busy.
        m_submitting = false;
        m_submitError = refused.message();
        sync();
    } catch (...) {
        m_submitting = false;
        sync();
    }
}

// -- product search -----------------------------------------------------------------------------

ProductSearchSheet::ProductSearchSheet(ProviderContainer& container, ModalCloser<Product> closer,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_closer(std::move(closer))
{
    setObjectName(QStringLiteral("product-search-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(kSearchKey);
    m_field->setPlaceholderText(QStringLiteral("جستجوی نام یا کد کالا"));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->addAction(materialIcon(QStringLiteral("search"), mutedColor(), 20),
                       QLineEdit::LeadingPosition);
    // Lets eventFilter() see keys before the field does, so the list can be used without leaving
    // the field.
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    // Built here and not in the initializer list, because it takes this sheet as an argument and
    // serves the field created above. The last callback, for loading more, does nothing: a search
    // brings a single page and hasMore stays false.
    m_picker.emplace(
        this,
        PickerSheetList<Product>::Keys{
            kListKey, kLoadingKey, QStringLiteral("add-watch-product-more"), kErrorKey, kEmptyKey},
        QStringLiteral("کالاها"), kPickerLoadMoreDistance,
        [](const Product& product) { return rowKey(product.id); },
        [this](const Product& product, int role) {
            return RadarProductRowDelegate::data(product, role, this);
        },
        [](bool) {});
    m_picker->list()->setItemDelegate(
        new RadarProductRowDelegate(m_picker->rows(), m_picker->list()));
    // Choosing a row closes the sheet with that product, which is the value chooseProduct() is
    // waiting for.
    m_picker->onChosen(this, [this](const Product& product) { m_closer.close(product); });
    column->addWidget(m_picker->states(), 1);

    // Every edit searches at once; only the newest answer is shown.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& typed) { runDetached(search(typed)); });
    // An empty query fills the list at once, so there is something to choose from before any
    // typing.
    runDetached(search(QString()));
}

// Looks only at key presses in the search field; other events take the normal path.
bool ProductSearchSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The returned value decides who gets the key: true ends it here, false lets the field handle
    // it as ordinary typing.
    return m_picker->searchKey(static_cast<QKeyEvent*>(event)->key(),
                               [this](const Product& first) { m_closer.close(first); });
}

// The text is taken by value because the coroutine outlives the signal that started it; a
// reference to the signal's argument could dangle after the first suspension.
QCoro::Task<> ProductSearchSheet::search(QString typed)
{
    // The constructor's search is number 1. If edits start 2 and 3 and the answer to 2 comes last,
    // it finds m_generation at 3 and is dropped, whatever order the answers arrive in.
    const quint64 generation = ++m_generation;
    m_found.loading = true;
    render();
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        std::vector<Product> found = co_await guarded(this, actions->findProducts(typed));
        // Leaves loading set on purpose: a newer search is still responsible for clearing it.
        if (generation != m_generation)
            co_return;
        // The new items replace the old ones whole, and an error from an earlier search is removed
        // with them.
        m_found.items = PagedItems<Product>(std::move(found));
        m_found.error.reset();
    } catch (...) {
        // A late failure is ignored like a late answer, or it would put an error over newer
        // results.
        if (generation != m_generation)
            co_return;
        // The items already found are not cleared; only the error is added.
        m_found.error = kFailedText;
    }
    m_found.loading = false;
    render();
}

void ProductSearchSheet::render()
{
    // The first callback repeats the search with whatever the field holds at that moment, not with
    // the text of the search that failed. The last one creates the view for a search without
    // results.
    m_picker->show(
        m_found, [this] { runDetached(search(m_field->text())); }, QString(),
        [] { return new EmptyStateView(QStringLiteral("search_off"), kNoneText); });
}

} // namespace orvane
