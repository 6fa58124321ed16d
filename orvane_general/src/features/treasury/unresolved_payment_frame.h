#pragma once

// What the home cards of card payments with an unknown outcome share: an error-tinted card with
// the warning icon, the title and an explanation, then one block per payment (its line over its
// buttons). The card is built anew on each change and dropped while there is nothing to show.

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class UnresolvedPaymentFrame : public QWidget
{
    Q_OBJECT

protected:
    // The card being built: the payments' blocks go into `column`, their texts in `ink`.
    struct Card
    {
        QWidget* body = nullptr;
        QHBoxLayout* row = nullptr;
        QVBoxLayout* column = nullptr;
        QColor ink;
    };

    UnresolvedPaymentFrame(QString key, QWidget* parent);

    // Builds the card again from what is current; called again when the palette changes.
    virtual void render() = 0;

    // Takes the card shown away (later: the change may come from a press inside it).
    void dropCard();
    // The icon, the title and `explanation`; the payments follow.
    Card beginCard(const QString& explanation) const;
    // A payment's line; its buttons go into the row returned, added below the line.
    static QHBoxLayout* addPayment(Card& card, const QString& line);
    // A text button of a payment, keyed `key`.
    static QPushButton* textButton(const QString& label, const QString& key, const Card& card);
    // Wraps the card up and shows it.
    void showCard(const Card& card);

private:
    QString m_key;
    QVBoxLayout* m_layout;
    QWidget* m_card = nullptr;
};

} // namespace orvane
