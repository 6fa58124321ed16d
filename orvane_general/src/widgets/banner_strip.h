#pragma once

// The body both banners at the top of the shell share: a strip in the container colour of its
// tone with an icon, a bold title and the banner's own text and buttons, restyled with the
// theme.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace orvane {

class BannerStrip : public QWidget
{
    Q_OBJECT

public:
    enum class Tone {
        error,   // the error container
        primary, // the primary container
    };
    static constexpr int kIconSize = 24;
    static constexpr int kPaddingH = 16;

protected:
    // The row holds the icon; the banner adds its texts and buttons to row().
    BannerStrip(Tone tone, QString icon, int paddingV, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    // The strip's title label (plain text, wrapped), styled with the strip; the banner places it.
    QLabel* makeTitle(const QString& text);
    // The colour of text on the strip.
    QColor onColor() const;
    // A text button in `on` with a hover layer; with `dimDisabled`, a faded disabled state.
    static QString textButtonStyle(const QColor& on, bool dimDisabled);

    // Restyles the icon and the title; a banner restyles its own parts after calling it.
    virtual void refreshStyle();

    void paintEvent(QPaintEvent* event) override;

private:
    QColor stripColor() const;

    Tone m_tone;
    QString m_iconName;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
};

// Hides a banner that goes and deletes it later, not now: it may be inside one of its own
// buttons' signals.
template<typename Banner> void retireBanner(QPointer<Banner>& banner)
{
    if (!banner)
        return;
    banner->hide();
    banner->deleteLater();
    banner = nullptr;
}

} // namespace orvane
