/*
 * Builds question dialogs and returns the answer to an awaiting caller. askCatalogQuestion()
 * passes showDialog() a builder that fills the content begun by beginQuestion() and returns it;
 * each button then closes the dialog through the closer, with false or true. That value, or an
 * empty optional, is what the caller's await yields. Callers with content of their own can use
 * beginQuestion() alone for the same padding and title.
 */
#include "widgets/catalog_question.h"

#include "platform/ui/modal.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The content is created without a parent, so the caller must hand it to something that owns it,
// as the builder below does by returning it. Column and label belong to the content and go with
// it.
QuestionStart beginQuestion(const QString& key, const QString& title)
{
    auto* content = new QWidget;
    content->setObjectName(key);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto* label = new QLabel(title, content);
    label->setFont(currentOrvaneTheme().font(TextRole::titleLarge));
    column->addWidget(label);
    return {content, column, label};
}

// Takes the question by value and moves it into the builder, so nothing refers back to the
// caller's object while the dialog is open.
QCoro::Task<std::optional<bool>> askCatalogQuestion(QWidget* anchor, CatalogQuestion question)
{
    DialogOptions options;
    options.maxWidth = 440;
    co_return co_await showDialog<bool>(
        anchor,
        [question = std::move(question)](ModalCloser<bool> closer) -> QWidget* {
            const auto [content, column, title] =
                beginQuestion(question.objectName, question.title);
            auto* message = new QLabel(question.message, content);
            message->setObjectName(question.objectName + QStringLiteral("-message"));
            message->setWordWrap(true);
            // Shows the message literally, so a name in it that contains angle brackets is not
            // read as markup.
            message->setTextFormat(Qt::PlainText);
            column->addWidget(message);
            if (question.note) {
                auto* note = new QLabel(*question.note, content);
                note->setObjectName(question.noteKey);
                note->setWordWrap(true);
                note->setTextFormat(Qt::PlainText);
                note->setProperty("orvaneTone", QStringLiteral("variant"));
                column->addWidget(note);
            }
            auto* actions = new QHBoxLayout;
            actions->setSpacing(8);
            actions->addStretch(1);
            auto* no = new QPushButton(question.noText, content);
            no->setObjectName(question.noKey);
            no->setProperty("orvaneVariant", QStringLiteral("text"));
            // The closer is captured by copy because the builder has returned long before a button
            // is clicked.
            QObject::connect(no, &QPushButton::clicked, content, [closer] { closer.close(false); });
            actions->addWidget(no);
            if (question.yesText) {
                auto* yes = new QPushButton(*question.yesText, content);
                yes->setObjectName(question.yesKey);
                // A button without the variant property is the filled one, so only the text style
                // has to be set.
                if (!question.yesFilled)
                    yes->setProperty("orvaneVariant", QStringLiteral("text"));
                // Changes the colours only. Which button Enter presses depends on `destructive`,
                // so a dangerous-looking answer needs both flags.
                if (question.yesDanger) {
                    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
                    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                                      "QPushButton:hover { background: %3; }")
                                           .arg(s.error.name(), s.onError.name(),
                                                overlayColor(s.error, s.onError, 0.08).name()));
                }
                QObject::connect(yes, &QPushButton::clicked, content,
                                 [closer] { closer.close(true); });
                actions->addWidget(yes);
                if (!question.destructive)
                    yes->setDefault(true);
            }
            // The exact opposite of the two conditions that make yes the default, so one button is
            // always the default: yes when it exists and is not destructive, otherwise no.
            if (!question.yesText || question.destructive)
                no->setDefault(true);
            column->addLayout(actions);
            return content;
        },
        options);
}

} // namespace orvane
