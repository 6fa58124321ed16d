#include "widgets/kit/paged_sheet.h"

#include "platform/ui/modal.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

SoftCard* pagedSheetCard(const QString& key, const QString& title, const QString& subtitle,
                         const QString& subtitleKey, const std::vector<QLabel*>& figures)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QHBoxLayout* row = bareRow(body, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, body);
    heading->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(heading);
    auto* detail = new QLabel(subtitle, body);
    detail->setObjectName(subtitleKey);
    detail->setWordWrap(true);
    detail->setProperty("orvaneTone", QStringLiteral("variant"));
    detail->setFont(theme.font(TextRole::bodySmall));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (QLabel* figure : figures) {
        figure->setParent(body);
        column->addWidget(figure, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    }
    row->addLayout(column);
    auto* card = new SoftCard(body);
    card->setObjectName(key);
    card->setPadding(QMargins(14, 10, 14, 10));
    return card;
}

QCoro::Task<> showPagedSheet(QWidget* anchor, int maxWidth, std::function<QWidget*()> make)
{
    SheetOptions options;
    options.maxWidth = maxWidth;
    options.heightFactor = 0.7;
    co_await showSheet<bool>(
        anchor, [make = std::move(make)](ModalCloser<bool>) -> QWidget* { return make(); },
        options);
}

} // namespace orvane
