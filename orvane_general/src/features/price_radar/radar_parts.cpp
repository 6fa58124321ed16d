#include "features/price_radar/radar_parts.h"

#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "price_radar/radar_labels.h"
#include "theme/orvane_theme.h"
#include "widgets/catalog_question.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/page_text.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/money_text.h"
#include "widgets/router_entry.h"
#include "widgets/success_color.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace orvane {

namespace {

using namespace std::chrono_literals;

QLabel* partText(const QString& text, TextRole role, const QColor& color, bool bold = false)
{
    QLabel* label = wrappedText(text, role, color, bold);
    label->setWordWrap(false);
    return label;
}

QLabel* elided(QLabel* label)
{
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QColor warningColor()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

void tell(QObject* host, SnackBar bar)
{
    if (auto* snacks = qobject_cast<SnackBarHost*>(host))
        snacks->show(std::move(bar));
}

// Runs on after the card has gone: its snack bars belong to the window's host.
QCoro::Task<> applyAndTell(ProviderContainer& container, QPointer<SuggestionCard> card,
                           QObject* owner, RadarSuggestion suggestion, bool force,
                           std::function<void()> onChanged, std::function<void()> failed)
{
    try {
        const std::shared_ptr<RadarActions> actions = container.read(priceRadarActionsProvider);
        const RadarPriceChange change = co_await guarded(owner, actions->apply(suggestion, force));
        if (card && onChanged)
            onChanged();
        ProviderContainer* scope = &container;
        QPointer<QObject> host = owner;
        const QString changeId = change.id;
        tell(owner, SnackBar{.text = QStringLiteral("قیمت ") + suggestion.productName +
                                     QStringLiteral(" تغییر کرد."),
                             .duration = 8s,
                             .action = SnackBarAction{SuggestionCard::kUndoText,
                                                      [scope, host, changeId] {
                                                          if (host)
                                                              runDetached(undoRadarChange(
                                                                  *scope, host, changeId));
                                                      }},
                             .persist = true});
    } catch (const PriceRadarException& refused) {
        tell(owner, SnackBar{.text = refused.message()});
        if (card)
            failed();
    } catch (...) {
        if (card)
            failed();
    }
}

} // namespace

QCoro::Task<> undoRadarChange(ProviderContainer& container, QObject* host, QString changeId)
{
    try {
        const std::shared_ptr<RadarActions> actions = container.read(priceRadarActionsProvider);
        co_await guarded(host, actions->undo(changeId));
        tell(host, SnackBar{.text = SuggestionCard::kUndoneText});
    } catch (const PriceRadarException& refused) {
        tell(host, SnackBar{.text = refused.message()});
    } catch (...) {
        // Nothing to show: the change stands.
    }
}

QColor WatchStatusChip::statusColor(PriceWatchStatus status)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    switch (status) {
    case PriceWatchStatus::pending:
        return scheme.onSurfaceVariant;
    case PriceWatchStatus::ok:
        return successColor();
    case PriceWatchStatus::error:
        return scheme.error;
    case PriceWatchStatus::stale:
    case PriceWatchStatus::paused:
        return warningColor();
    }
    return scheme.onSurfaceVariant;
}

WatchStatusChip::WatchStatusChip(PriceWatchStatus status, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("radar-status-") + wireValue(status));
    const QColor color = statusColor(status);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* dot = partText(QStringLiteral("●"), TextRole::labelSmall, color);
    row->addWidget(dot);
    auto* text = partText(label(status), TextRole::labelMedium, color);
    text->setObjectName(QStringLiteral("radar-status-label"));
    row->addWidget(text);
    setAccessibleName(label(status));
}

MarketGapPill::MarketGapPill(double gap, QWidget* parent) : QLabel(marketGapLabel(gap), parent)
{
    setObjectName(QStringLiteral("radar-gap-pill"));
    switch (marketGapKind(gap)) {
    case MarketGapKind::dearer:
        m_color = currentOrvaneTheme().scheme.error;
        break;
    case MarketGapKind::cheaper:
        m_color = successColor();
        break;
    case MarketGapKind::inLine:
        m_color = currentOrvaneTheme().scheme.onSurfaceVariant;
        break;
    }
    QFont font = currentOrvaneTheme().font(TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    QColor fill = m_color;
    fill.setAlphaF(0.12);
    setStyleSheet(QStringLiteral("QLabel#radar-gap-pill { color: %1; background: %2; "
                                 "border-radius: 10px; padding: 2px 10px; }")
                      .arg(m_color.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
}

SuggestionCard::SuggestionCard(ProviderContainer& container, RadarSuggestion suggestion,
                               std::function<void()> onChanged, QWidget* parent)
    : SoftCard(nullptr, parent), m_container(container), m_suggestion(std::move(suggestion)),
      m_onChanged(std::move(onChanged))
{
    setObjectName(key(m_suggestion.id));
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(
        partText(m_suggestion.productName, TextRole::titleMedium, scheme.onSurface, true), 1);
    if (m_suggestion.reviewReason) {
        auto* warning = new QLabel;
        warning->setObjectName(QStringLiteral("radar-suggestion-outlier"));
        warning->setPixmap(
            materialIcon(QStringLiteral("warning"), warningColor(), 20).pixmap(20, 20));
        warning->setToolTip(kOutlierTooltip);
        warning->setAccessibleName(kOutlierTooltip);
        top->addWidget(warning);
    }
    column->addLayout(top);

    auto* prices = new QHBoxLayout;
    prices->setSpacing(8);
    const auto priceColumn = [&](const QString& caption, qint64 amount, bool emphasised,
                                 const QColor& color, const QString& name) {
        auto* cell = new QWidget;
        cell->setObjectName(name);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addWidget(elided(partText(caption, TextRole::labelSmall, scheme.onSurfaceVariant)));
        auto* money = new MoneyText(amount);
        QFont font =
            currentOrvaneTheme().font(emphasised ? TextRole::titleMedium : TextRole::bodyMedium);
        if (emphasised)
            font.setWeight(QFont::DemiBold);
        money->setFont(font);
        QPalette palette = money->palette();
        palette.setColor(QPalette::WindowText, color);
        money->setPalette(palette);
        stack->addWidget(money);
        prices->addWidget(cell, 1);
    };
    priceColumn(QStringLiteral("قیمت ") + m_suggestion.watchLabel, m_suggestion.sourcePrice, false,
                scheme.onSurface, QStringLiteral("radar-price-source"));
    priceColumn(QStringLiteral("قیمت فعلی شما"), m_suggestion.currentPrice, false, scheme.onSurface,
                QStringLiteral("radar-price-current"));
    priceColumn(QStringLiteral("پیشنهاد"), m_suggestion.suggestedPrice, true,
                m_suggestion.suggestedPrice > m_suggestion.currentPrice ? successColor()
                                                                        : scheme.primary,
                QStringLiteral("radar-price-suggested"));
    column->addLayout(prices);

    if (m_suggestion.marginPercent)
        column->addWidget(partText(QStringLiteral("حاشیه سود با این قیمت: ") +
                                       percentLabel(*m_suggestion.marginPercent),
                                   TextRole::bodySmall, scheme.onSurfaceVariant));
    for (const QString& code : m_suggestion.adjustments) {
        if (const std::optional<QString> text = adjustmentLabel(code)) {
            auto* line = partText(QStringLiteral("• ") + *text, TextRole::bodySmall,
                                  scheme.onSurfaceVariant);
            line->setObjectName(QStringLiteral("radar-adjustment"));
            column->addWidget(line);
        }
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_apply = new QPushButton(QStringLiteral("اعمال قیمت"));
    m_apply->setObjectName(applyKey(m_suggestion.id));
    m_apply->setProperty("orvaneVariant", QStringLiteral("filled"));
    m_apply->setCursor(Qt::PointingHandCursor);
    connect(m_apply, &QPushButton::clicked, this, [this] { runDetached(apply()); });
    actions->addWidget(m_apply);
    m_dismiss = new QPushButton(QStringLiteral("نادیده بگیر"));
    m_dismiss->setObjectName(dismissKey(m_suggestion.id));
    m_dismiss->setProperty("orvaneVariant", QStringLiteral("text"));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    connect(m_dismiss, &QPushButton::clicked, this, [this] { runDetached(dismiss()); });
    actions->addWidget(m_dismiss);
    actions->addStretch(1);
    column->addLayout(actions);

    setChild(body);
    setPadding(QMargins(16, 12, 16, 12));
}

void SuggestionCard::setBusy(bool busy)
{
    m_busy = busy;
    m_apply->setEnabled(!busy);
    m_dismiss->setEnabled(!busy);
}

QCoro::Task<> SuggestionCard::apply()
{
    if (m_busy)
        co_return;
    bool force = false;
    try {
        if (m_suggestion.reviewReason) {
            CatalogQuestion question;
            question.objectName = QStringLiteral("radar-outlier-dialog");
            question.title = QStringLiteral("قیمت بازار غیرعادی است");
            question.message =
                QStringLiteral("قیمت منبع نسبت به دفعه قبل خیلی تغییر کرده؛ ممکن است لینک به "
                               "کالای دیگری رفته باشد. مطمئنید که قیمت ") +
                m_suggestion.productName + QStringLiteral(" تغییر کند؟");
            question.noText = QStringLiteral("انصراف");
            question.noKey = QStringLiteral("radar-cancel-outlier");
            question.yesText = QStringLiteral("بله، اعمال شود");
            question.yesKey = kConfirmOutlierKey;
            question.yesFilled = true;
            const std::optional<bool> answer =
                co_await guarded(this, askCatalogQuestion(this, std::move(question)));
            if (answer != true)
                co_return;
            force = true;
        }
    } catch (...) {
        co_return;
    }
    if (m_busy)
        co_return;
    setBusy(true);
    // The host is taken now: the answer may come after the card has gone.
    QObject* owner = SnackBarHost::of(this);
    if (!owner)
        owner = this;
    QPointer<SuggestionCard> card = this;
    runDetached(applyAndTell(m_container, card, owner, m_suggestion, force, m_onChanged,
                             [card] { card->setBusy(false); }));
}

QCoro::Task<> SuggestionCard::dismiss()
{
    if (m_busy)
        co_return;
    setBusy(true);
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        co_await guarded(this, actions->dismiss(m_suggestion));
        if (m_onChanged)
            m_onChanged();
    } catch (const PriceRadarException& refused) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = refused.message()});
        setBusy(false);
    } catch (...) {
        setBusy(false);
    }
}

QLabel* radarText(const QString& content, TextRole role, const QColor& color, bool bold)
{
    auto* label = homeText(content, role, color, bold);
    label->setWordWrap(true);
    return label;
}

std::optional<double> readRadarDecimal(const QString& typed)
{
    bool ok = false;
    const double value = toLatinDigits(typed.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace orvane
