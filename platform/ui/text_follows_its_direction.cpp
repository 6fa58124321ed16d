/*
 * Keeps text fields aligned to the edge their text starts from. A multi-line field takes the
 * direction of its first letter, or its own when there is none, and gets it written into its
 * document's text option. A one-line field is left to Qt while it holds text and is only moved to
 * the right edge while empty in a right-to-left layout. A small follower object, owned by the
 * field, repeats this on changes of text or direction; fields are given one by hand or, through a
 * filter on the application, when they are polished.
 */
#include "platform/ui/text_follows_its_direction.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

namespace orvane {
namespace {

// Set on a field once it has its follower, so that a second call, or another Polish event, does
// not add one more.
const char* const kFollowsProperty = "orvaneFollowsTextDirection";

// The direction of the first character that has one, else the field's own. Read block by block
// up to that character: this runs on every keystroke, and a long text is not copied for it.
Qt::LayoutDirection directionOf(const QTextDocument& document, Qt::LayoutDirection fallback)
{
    // Digits, spaces and punctuation have no strong direction and are passed over: "12 Main" is
    // decided by the M, while "1403" reaches the end and takes the fallback.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (const QChar c : block.text()) {
            switch (c.direction()) {
            case QChar::DirL:
                return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL:
                return Qt::RightToLeft;
            default:
                break;
            }
        }
    }
    return fallback;
}

void alignByText(QPlainTextEdit* field)
{
    QTextDocument* document = field->document();
    if (!document)
        return;
    const Qt::LayoutDirection direction = directionOf(*document, field->layoutDirection());
    // Absolute: the plain-text layout does not mirror a leading edge by the line's direction.
    const Qt::Alignment edge =
        Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Starts from the document's present option, so that wrapping, tabs and other settings are
    // kept.
    QTextOption option = document->defaultTextOption();
    // Most keystrokes leave the direction as it was; returning here spares them a new layout of
    // the whole document.
    if (option.textDirection() == direction && option.alignment() == edge)
        return;
    option.setTextDirection(direction);
    option.setAlignment(edge);
    document->setDefaultTextOption(option);
}

// Aligns the field at every change of its text or of its own direction.
class DirectionFollower final : public QObject
{
public:
    // The field is the parent, so the follower is deleted with it and m_field needs no guard.
    explicit DirectionFollower(QPlainTextEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        watch();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new layout direction changes the fallback for text without letters. Both events also
        // serve to notice that the field has been given another document.
        if (watched == m_field &&
            (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Polish)) {
            watch();
        }
        return false;
    }

private:
    void watch()
    {
        if (m_document != m_field->document()) {
            // The pointer is null on the first call and after the old document was deleted. If
            // that document lives on, it is disconnected so that its edits no longer realign this
            // field.
            if (m_document)
                disconnect(m_document, nullptr, this, nullptr);
            m_document = m_field->document();
            connect(m_document, &QTextDocument::contentsChanged, this,
                    [this] { alignByText(m_field); });
        }
        alignByText(m_field);
    }

    QPlainTextEdit* m_field;
    QPointer<QTextDocument> m_document;
};

// Records that the present alignment was set by placeEmptyLine(), which takes back only what it
// set itself.
const char* const kStartEdgeProperty = "orvaneEmptyAtStartEdge";

// Qt's own alignment of a one-line field, which it mirrors by the text's direction.
bool leadingAlignment(Qt::Alignment alignment)
{
    return !(alignment &
             (Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

void placeEmptyLine(QLineEdit* field)
{
    const Qt::Alignment vertical = field->alignment() & Qt::AlignVertical_Mask;
    const Qt::Alignment atStart = Qt::AlignAbsolute | Qt::AlignRight | vertical;
    const bool placed = field->property(kStartEdgeProperty).toBool();
    const bool wanted =
        field->text().isEmpty() && field->layoutDirection() == Qt::RightToLeft &&
        (field->placeholderText().isEmpty() || field->placeholderText().isRightToLeft());
    // An alignment chosen by the caller, such as AlignLeft with AlignAbsolute, is not a leading
    // one and is left alone.
    if (wanted && !placed && leadingAlignment(field->alignment())) {
        field->setProperty(kStartEdgeProperty, true);
        field->setAlignment(atStart);
    } else if (!wanted && placed) {
        field->setProperty(kStartEdgeProperty, false);
        // Unless aligned otherwise meanwhile, back to Qt's alignment by the text.
        if (field->alignment() == atStart)
            field->setAlignment(Qt::AlignLeft | vertical);
    }
}

class EmptyLineFollower final : public QObject
{
public:
    explicit EmptyLineFollower(QLineEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { placeEmptyLine(m_field); });
        placeEmptyLine(field);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field &&
            (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Polish))
            placeEmptyLine(m_field);
        return false;
    }

private:
    QLineEdit* m_field;
};

// Installed on the application, it sees the events of every object, so it drops all but Polish
// first. That event reaches a widget before it is first shown, which is early enough to align it
// unseen.
class FollowOnPolish final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish)
            return false;
        if (auto* field = qobject_cast<QPlainTextEdit*>(watched))
            followTextDirection(field);
        else if (auto* line = qobject_cast<QLineEdit*>(watched);
                 line && !qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            followTextDirection(line); // a spin box aligns its own
        return false;
    }
};

} // namespace

void followTextDirection(QPlainTextEdit* field)
{
    if (!field || field->property(kFollowsProperty).toBool())
        return;
    field->setProperty(kFollowsProperty, true);
    new DirectionFollower(field);
}

void followTextDirection(QLineEdit* field)
{
    if (!field || field->property(kFollowsProperty).toBool())
        return;
    field->setProperty(kFollowsProperty, true);
    new EmptyLineFollower(field);
}

void textFieldsFollowTheirText(QApplication& app)
{
    // Goes back to null when the application is destroyed, so a later one gets its own filter even
    // at the same address.
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new FollowOnPolish(&app));
}

} // namespace orvane
