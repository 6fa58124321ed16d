#pragma once

// What a screen shows when it has nothing to list: an icon in a circle, a message, and an
// optional action. Centred, and scrollable when the space is short.

#include <QScrollArea>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

// An icon centred in a filled circle, drawn in the current theme's colours (the picture of the
// empty and error states).
class IconCircle : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { neutral, error };

    IconCircle(QString iconName, Tone tone, int iconSize, int padding, QWidget* parent = nullptr);

    QColor fillColor() const;
    QColor iconColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    Tone m_tone;
    int m_iconSize;
    int m_padding;
};

// The body both state views share: a centred, scrolling column inside 24 of padding holding the
// icon circle, 16 of space and the message. The caller adds its button and then
// `finishStateColumn`.
struct StateColumn
{
    QVBoxLayout* column = nullptr;
    QLabel* message = nullptr;
};
StateColumn beginStateColumn(QScrollArea* area, QWidget* icon, QString message);
void finishStateColumn(const StateColumn& state);

class EmptyStateView : public QScrollArea
{
    Q_OBJECT

public:
    static inline const QString kIconObjectName = QStringLiteral("empty-state-icon");
    static inline const QString kMessageObjectName = QStringLiteral("empty-state-message");
    static inline const QString kActionObjectName = QStringLiteral("empty-state-action");

    // The button shows only when both the label and the action are given.
    EmptyStateView(QString iconName, QString message, std::optional<QString> actionLabel = {},
                   std::function<void()> onAction = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);

private:
    void refreshStyle();

    QString m_iconName;
    std::function<void()> m_onAction;
    QWidget* m_icon = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_action = nullptr;
};

} // namespace orvane
