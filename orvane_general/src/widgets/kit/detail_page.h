#pragma once

// The shared frame of a page about one record, so that a page says only its cards, texts, keys
// and requests: the app bar with the header's actions over one of three faces (a spinner while
// the record is read, the failure with a retry, or a scrolling column of cards centred at the
// page's width). A new face replaces the last one; the column keeps where it was scrolled to
// over a rebuild. F5 asks the page to read again.

#include "platform/providers/providers.h"
#include "widgets/kit/failure_message.h"
#include "widgets/responsive_layout.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class OrvaneSubPageAppBar;

// An app bar's icon action: the icon in the muted ink, its tooltip also its accessible name.
QToolButton* iconActionButton(const QString& icon, const QString& tooltip, const QString& key,
                              QWidget* parent);

// A page's spinner while it reads, centred in its face.
QWidget* spinnerFace(QWidget* parent = nullptr);
// A face that scrolls a column centred at `maxWidth`, `padding` around it: frameless, never
// sideways. faceColumn() is its column.
QScrollArea* columnFace(const QString& key, int maxWidth, const QMargins& padding, int spacing,
                        QWidget* parent = nullptr);
QVBoxLayout* faceColumn(QScrollArea* face);

class DetailPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kActionIconSize = 22;

    // The column of cards: its automation key, widest width, padding and the space between cards.
    struct Cards
    {
        QString key;
        int maxWidth = kPageColumnWidth;
        QMargins padding = QMargins(16, 16, 16, 32);
        int spacing = 16;
        // Under the column, not scrolled: the record's actions. The page takes it.
        QWidget* foot = nullptr;
    };

    DetailPage(ProviderContainer& container, const QString& title, QWidget* parent = nullptr);

    OrvaneSubPageAppBar* appBar() const { return m_appBar; }
    void setTitle(const QString& title);
    // A round icon button in the header, named `key`, told by `tooltip`.
    QToolButton* addIconAction(const QString& icon, const QString& tooltip, const QString& key);
    // What F5 runs, the desktop's pull to refresh.
    void setReload(std::function<void()> reload);

    // The spinner; `key` names it for tests.
    void showLoading(const QString& key = {});
    void showError(const QString& message, std::function<void()> retry);
    // A fresh column for the page's cards, scrolled to where the last one was; the cards added to
    // it stand at its top.
    QVBoxLayout* showCards(const Cards& cards);
    // Any other face; the page takes it.
    void showBody(QWidget* body);
    // Takes a face the page made once and shows again whenever it applies (a list whose rows it
    // keeps): hidden until showKept(), and hidden, not discarded, when another face replaces it.
    template<typename Face> Face* keepFace(Face* face)
    {
        keep(face);
        return face;
    }
    void showKept(QWidget* face);
    // Under every face, not scrolled: the page's actions. The page takes it.
    void setFoot(QWidget* foot);
    QWidget* body() const { return m_body; }

protected:
    // Makes the page's face from what it holds; renderLater() runs it.
    virtual void render() {}
    // render() once after this turn, however often it is asked meanwhile: the entries of a page
    // often settle in one turn.
    void renderLater();

    ProviderContainer& m_container;

private:
    void keep(QWidget* face);

    OrvaneSubPageAppBar* m_appBar = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_cards = nullptr;
    std::vector<QWidget*> m_kept;
    std::function<void()> m_reload;
    int m_scroll = 0;
    bool m_renderQueued = false;
};

} // namespace orvane
