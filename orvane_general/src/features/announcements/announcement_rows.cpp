/*
 * Draws announcements as cards: a header with type, tag and date, the wrapped title, the Markdown
 * body and, where the deep link is accepted, a line to open it. placesOf works out where the parts
 * go, and measuring, painting and the link boxes all start from it, so what is clicked matches
 * what is drawn. Laid-out bodies are kept by row id between these calls. makeModel supplies the
 * same rows as texts and roles.
 */
#include "features/announcements/announcement_rows.h"

#include "features/announcements/whats_new_page.h"
#include "formatting/jalali_format.h"
#include "widgets/home_card_parts.h"
#include "widgets/orvane_markdown.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// The gap and the padding go both into rowCardBox and into the height summed in measureRow, so the
// two must keep using the same constants.
constexpr int kCardGap = 12;
constexpr int kPadX = 16, kPadY = 14;
constexpr int kLineGap = 8;
constexpr int kTypeIconSize = 20;
constexpr int kHeaderGap = 6;
constexpr int kOpenIconSize = 18;
constexpr int kTagPadX = 8, kTagPadY = 2;

// Heights are kept beside the fonts so that measuring and painting a row need not derive them
// again.
struct AnnouncementFonts
{
    QFont type, tag, date, title, open;
    int typeHeight = 0, tagHeight = 0, dateHeight = 0, openHeight = 0;
    int headerHeight = 0;
};

const AnnouncementFonts& announcementFonts()
{
    return themeCached<AnnouncementFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        AnnouncementFonts made;
        made.type = rowFont(theme, TextRole::labelLarge, QFont::DemiBold);
        made.tag = rowFont(theme, TextRole::labelSmall, QFont::DemiBold);
        made.date = theme.font(TextRole::bodySmall);
        made.title = rowFont(theme, TextRole::titleMedium, QFont::DemiBold);
        made.open = rowFont(theme, TextRole::labelLarge, QFont::DemiBold);
        made.typeHeight = QFontMetrics(made.type).height();
        // The pill's padding counts on both sides: text 14 high gives a tag of 14 + 2 * 2 = 18.
        made.tagHeight = QFontMetrics(made.tag).height() + 2 * kTagPadY;
        made.dateHeight = QFontMetrics(made.date).height();
        made.openHeight = std::max(QFontMetrics(made.open).height(), kOpenIconSize);
        // The tallest part sets the header, and the others are centred in it. With an icon of 20,
        // a type of 19, a tag of 18 and a date of 15 the header is 20. The tag counts even for
        // rows that show none, so headers are equally high.
        made.headerHeight =
            std::max({kTypeIconSize, made.typeHeight, made.tagHeight, made.dateHeight});
        return made;
    });
}

// The day is taken after the change to local time: something published at 22:30 UTC carries the
// next day's date for a viewer at UTC+3:30, where it is already 02:00.
QString dateText(const Announcement& announcement)
{
    return formatJalali(announcement.publishedAt.toDateTime().toLocalTime().date());
}

// The one test behind the hover look, the open line, its height and the route role, which keeps
// them in step. kRouteRole dereferences the link after it, so a true answer has to mean that a
// link is present.
bool opens(const Announcement& announcement)
{
    return isSafeDeepLink(announcement.deepLink);
}

// Measures with the same font, width and word wrap that paintCard draws with; if they differed,
// the title would run into the body or leave a gap. The rectangle's height is just a bound far
// beyond a real title, and the width is held to at least 1.
int titleHeight(const QString& title, int width)
{
    return QFontMetrics(announcementFonts().title)
        .boundingRect(QRect(0, 0, std::max(1, width), 1'000'000), Qt::TextWordWrap, title)
        .height();
}

class AnnouncementRowPainter final : public AnnouncementRowDelegate
{
public:
    AnnouncementRowPainter(const Model& rows, QObject* parent)
        : AnnouncementRowDelegate(rows, parent)
    {
    }

    // Row heights come from the laid-out bodies, so the remembered sizes have to go together with
    // them.
    void forgetBodies() override
    {
        m_bodies.clear();
        forgetRowSizes();
    }

    // Finds the links by walking the body's blocks, their fragments and the lines each fragment
    // touches. A link that wraps over two lines yields two boxes with the same key and address, so
    // both halves respond.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const Places places = placesOf(option, index);
        std::vector<RowButton> links;
        const QTextDocument& body = *places.body;
        for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            // Line positions are relative to their block; this offset takes them through the
            // document to the place where the body is painted.
            const QPointF origin =
                body.documentLayout()->blockBoundingRect(block).topLeft() + places.bodyTop;
            for (auto fragments = block.begin(); !fragments.atEnd(); ++fragments) {
                const QTextFragment fragment = fragments.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                    continue;
                const QString href = fragment.charFormat().anchorHref();
                const int start = fragment.position() - block.position();
                const int end = start + fragment.length();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    const int from = std::max(start, line.textStart());
                    const int to = std::min(end, line.textStart() + line.textLength());
                    if (from >= to)
                        continue;
                    // In right-to-left text the end of a piece lies left of its start, so the box
                    // takes the smaller x and the absolute width.
                    const qreal a = line.cursorToX(from), b = line.cursorToX(to);
                    const QRectF box(std::min(a, b), line.y(), std::abs(b - a), line.height());
                    links.push_back(
                        {kLinkPrefix + href, box.translated(origin).toAlignedRect(), href});
                }
            }
        }
        return links;
    }

private:
    // Where a row's parts go, its body laid out at the card's width.
    struct Places
    {
        QRect inner;
        int titleTop = 0, titleHeight = 0;
        QPointF bodyTop;
        // Owned by m_bodies; valid only until the body is rebuilt or forgetBodies is called, so
        // Places must not be stored.
        QTextDocument* body = nullptr;
        int bodyHeight = 0;
        int openTop = 0;
    };

    // Parses the Markdown again only when the text or the direction differs from what the kept
    // document was made with. A new width only lays the same document out again, which makes
    // resizing cheaper than refilling.
    QTextDocument* bodyOf(const AnnouncementRow& row, Qt::LayoutDirection direction,
                          int width) const
    {
        Body& kept = m_bodies[row.id];
        if (!kept.document || kept.text != row.announcement.body || kept.direction != direction) {
            kept.document = std::make_shared<QTextDocument>();
            kept.text = row.announcement.body;
            kept.direction = direction;
            fillMarkdownDocument(*kept.document, kept.text, direction);
        }
        if (kept.document->textWidth() != width)
            kept.document->setTextWidth(width);
        return kept.document.get();
    }

    Places placesOf(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const AnnouncementFonts& f = announcementFonts();
        const AnnouncementRow& row = record(index);
        Places places;
        places.inner = rowCardBox(option.rect, kCardGap, kPadX, kPadY).inner;
        // A negative text width such as -1 tells QTextDocument not to wrap at all, so a row that
        // is too narrow is held to 1.
        const int width = std::max(1, places.inner.width());
        // Each part starts one line gap below the one before. With the inner top at 100, a header
        // of 20, a title of 24 and a body of 60, the title starts at 128, the body at 160 and the
        // open line at 228.
        places.titleTop = places.inner.top() + f.headerHeight + kLineGap;
        places.titleHeight = titleHeight(row.announcement.title, width);
        const int bodyTop = places.titleTop + places.titleHeight + kLineGap;
        places.bodyTop = QPointF(places.inner.left(), bodyTop);
        places.body = bodyOf(row, option.direction, width);
        // Rounded up so that a body 60.2 high gets 61 pixels and its last line is not cut.
        places.bodyHeight = int(std::ceil(places.body->size().height()));
        places.openTop = bodyTop + places.bodyHeight + kLineGap;
        return places;
    }

    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Places places = placesOf(option, index);
        int bottom = places.openTop - kLineGap;
        if (opens(record(index).announcement))
            bottom = places.openTop + announcementFonts().openHeight;
        // The padding above is already inside bottom, being part of the inner box's position; only
        // the lower padding and the gap between cards are added.
        return QSize(option.rect.width(), bottom - option.rect.top() + kPadY + kCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const AnnouncementFonts& f = announcementFonts();
        const AnnouncementRow& row = record(index);
        const Announcement& announcement = row.announcement;
        const Qt::LayoutDirection direction = option.direction;
        const Places places = placesOf(option, index);
        const QRect& inner = places.inner;
        const QRect card = rowCardBox(option.rect, kCardGap, kPadX, kPadY).card;
        const RowCardPainting painting(painter, option, card, {.hovers = opens(announcement)});
        // Leading is resolved to left or right here, by the row's own direction, before the flags
        // go to the text painting.
        const int leading =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter;

        // The type's icon and label, the tag, and the date at the end.
        const QColor typeColor = announcementTypeColor(announcement.type);
        const int header = f.headerHeight;
        // A distance from the leading edge, not a screen position; boxFromStart applies the
        // direction. After the icon it stands at 20 + 6 = 26.
        int x = 0;
        painter->drawPixmap(
            boxFromStart(inner, direction, 0, kTypeIconSize,
                         inner.top() + (header - kTypeIconSize) / 2, kTypeIconSize),
            m_icons.get(announcementTypeIcon(announcement.type), typeColor, kTypeIconSize));
        x += kTypeIconSize + kHeaderGap;
        const QString date = dateText(announcement);
        // Measured before the type is painted, because the type label may only use what the date
        // leaves free.
        const int dateWidth = rowTextWidth(f.date, date) + 2;
        const QString type = announcementTypeLabel(announcement.type);
        // In an inner width of 300 with a date of 80, the label gets at most 300 - 26 - 80 - 6 =
        // 188. On a very narrow card the limit stops at 0 instead of going negative.
        const int typeWidth = std::min(rowTextWidth(f.type, type) + 2,
                                       std::max(0, inner.width() - x - dateWidth - kHeaderGap));
        paintRowText(painter, boxFromStart(inner, direction, x, typeWidth, inner.top(), header),
                     leading, f.type, typeColor, type);
        x += typeWidth + kHeaderGap;
        if (row.isNew) {
            const int tagWidth = rowTextWidth(f.tag, kNewText) + 2 * kTagPadX;
            paintPill(painter,
                      boxFromStart(inner, direction, x, tagWidth,
                                   inner.top() + (header - f.tagHeight) / 2, f.tagHeight),
                      theme.scheme.primaryContainer, theme.scheme.onPrimaryContainer, f.tag,
                      kNewText);
        }
        paintRowText(painter, boxFromEnd(inner, direction, 0, dateWidth, inner.top(), header),
                     int(QStyle::visualAlignment(direction, Qt::AlignTrailing)) | Qt::AlignVCenter,
                     f.date, mutedColor(), date);

        // The title, wrapped, then the body.
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(f.title);
        painter->drawText(QRect(inner.left(), places.titleTop, inner.width(), places.titleHeight),
                          int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignTop |
                              Qt::TextWordWrap,
                          announcement.title);
        // The document draws from its own origin, so the painter is moved to the body's corner;
        // restoring it keeps the open line below in row coordinates.
        painter->save();
        painter->translate(places.bodyTop);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        // Body text without a colour of its own is drawn in the palette's Text colour, which is
        // set to the one used for the title.
        context.palette.setColor(QPalette::Text, theme.scheme.onSurface);
        context.clip = QRectF(0, 0, inner.width(), places.bodyHeight);
        places.body->documentLayout()->draw(painter, context);
        painter->restore();

        // measureRow reserved no height for the open line in this case, so nothing may be painted
        // below the body.
        if (!opens(announcement))
            return;
        const int openWidth = rowTextWidth(f.open, kOpenText) + 2;
        paintRowText(painter,
                     boxFromStart(inner, direction, 0, openWidth, places.openTop, f.openHeight),
                     leading, f.open, theme.scheme.primary, kOpenText);
        paintRowChevron(painter, m_icons,
                        boxFromStart(inner, direction, openWidth + 2, kOpenIconSize,
                                     places.openTop + (f.openHeight - kOpenIconSize) / 2,
                                     kOpenIconSize),
                        direction, theme.scheme.primary, kOpenIconSize);
    }

    // The text and direction record what the document was filled from, and bodyOf compares them.
    // QTextDocument cannot be copied, hence the shared pointer, which also keeps the document's
    // address when the hash moves its entries.
    struct Body
    {
        std::shared_ptr<QTextDocument> document;
        QString text;
        Qt::LayoutDirection direction = Qt::RightToLeft;
    };
    // By announcement: laying out a body costs more than painting it.
    mutable QHash<QString, Body> m_bodies;
};

} // namespace

AnnouncementRowDelegate::Model* AnnouncementRowDelegate::makeModel(QObject* parent)
{
    return new Model([](const AnnouncementRow& row) { return key(row.id); },
                     [](const AnnouncementRow& row, int role) -> QVariant {
                         const Announcement& announcement = row.announcement;
                         switch (role) {
                         case Qt::DisplayRole:
                             return announcement.title;
                         // Spoken as one sentence in the order the card shows it: type, the new
                         // tag if there is one, date, title and body. The body is turned into
                         // plain text so that Markdown signs are not read out.
                         case Qt::AccessibleTextRole: {
                             QStringList said{announcementTypeLabel(announcement.type)};
                             if (row.isNew)
                                 said << kNewText;
                             said << dateText(announcement) << announcement.title
                                  << markdownToPlainText(announcement.body);
                             return said.join(QStringLiteral("، "));
                         }
                         case kTypeRole:
                             return announcementTypeLabel(announcement.type);
                         case kTypeColorRole:
                             return announcementTypeColor(announcement.type);
                         case kDateRole:
                             return dateText(announcement);
                         case kBodyRole:
                             return announcement.body;
                         case kRouteRole:
                             // An empty string stands for a row that leads nowhere.
                             return opens(announcement) ? *announcement.deepLink : QString();
                         // Names the optional parts under the same conditions as paintCard draws
                         // them, so a change to one has to be made in the other.
                         case PagedListView::kPartKeysRole: {
                             QStringList keys{kDateKey};
                             if (row.isNew)
                                 keys << kNewTagKey;
                             if (opens(announcement))
                                 keys << kOpenLineKey;
                             return keys;
                         }
                         default:
                             return {};
                         }
                     },
                     parent);
}

// The painter class is local to this source, so callers get it here as the base type and reach
// forgetBodies through the virtual call.
AnnouncementRowDelegate* AnnouncementRowDelegate::make(const Model& rows, QObject* parent)
{
    return new AnnouncementRowPainter(rows, parent);
}

} // namespace orvane
