/*
 * Turns a push message into a snack bar description: a content factory that stacks title and body,
 * plus an action when the message leads somewhere. Nothing is shown here; the caller gets the bar,
 * or none, and passes it on.
 */
#include "features/notifications/push_foreground_banner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* line(const QString& text, const QString& name)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // the sender's text is never markup
    label->setWordWrap(true);
    return label;
}

} // namespace

std::optional<SnackBar> buildPushForegroundBanner(const PushMessage& message,
                                                  std::function<void()> onOpen)
{
    if (!message.title && !message.body)
        return std::nullopt;

    SnackBar bar;
    bar.floating = true;
    bar.duration = std::chrono::seconds(6);
    // The factory runs after this function has returned, when `message` may be gone, so it holds
    // its own copies of both texts.
    bar.content = [title = message.title, body = message.body]() -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("push-banner"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        // Each part gets a label only if the message has it; a message with just a body gives a
        // single plain line.
        if (title) {
            QLabel* label = line(*title, QStringLiteral("push-banner-title"));
            QFont font = label->font();
            font.setWeight(QFont::Bold);
            label->setFont(font);
            column->addWidget(label);
        }
        if (body)
            column->addWidget(line(*body, QStringLiteral("push-banner-body")));
        return content;
    };
    // `onOpen` is moved into the action; for other messages it is dropped unused.
    if (message.chequeId() || message.isAnnouncement())
        bar.action = SnackBarAction{QStringLiteral("مشاهده"), std::move(onOpen)};
    return bar;
}

} // namespace orvane
