#pragma once

// The command palette: a search over the app's pages and quick tasks in a dialog over the window.
// Arrow keys move the highlight, Enter or a tap opens a result: the dialog closes and the router
// goes to the result's route.

#include "platform/providers/providers.h"
#include "widgets/command_palette_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class CommandPaletteRow;

// Opens the palette over the window of `anchor` and completes when it closes; a chosen result
// then makes the router go to its route. `container` must outlive the dialog (the app's root
// container does).
QCoro::Task<> showCommandPalette(QWidget* anchor, ProviderContainer& container);

// The content of the palette's dialog. Re-filters itself when the user's preferences change.
class CommandPaletteDialog : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFieldKey = QStringLiteral("command-palette-field");
    static inline const QString kEmptyKey = QStringLiteral("command-palette-empty");
    static inline const QString kHint = QStringLiteral("جستجوی صفحه یا کار سریع…");
    static inline const QString kEmptyText = QStringLiteral("چیزی پیدا نشد");
    // What assistive technology reads for the barrier behind the dialog.
    static inline const QString kBarrierLabel = QStringLiteral("بستن جستجو");
    static inline const QString kActionText = QStringLiteral("کار سریع");
    static inline const QString kPageText = QStringLiteral("صفحه");
    // The row of the entry `id`.
    static QString itemKey(const QString& id);

    // `onOpen` runs when the user opens a result; it is expected to close the dialog.
    CommandPaletteDialog(ProviderContainer& container,
                         std::function<void(const PaletteResult&)> onOpen,
                         QWidget* parent = nullptr);
    ~CommandPaletteDialog() override;

    QString query() const { return m_query; }
    const std::vector<PaletteResult>& results() const { return m_results; }
    // The highlighted row; none when nothing matches.
    std::optional<int> highlightedIndex() const;

    // Moves the highlight `step` rows, wrapping at the ends, and scrolls it into view.
    void moveHighlight(int step);
    void open(const PaletteResult& result);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setQuery(const QString& text);
    void render();
    void showHighlight();
    void scrollToHighlight();
    void openHighlighted();
    void adoptPanel();
    void placePanel();
    void updateFieldIcon();

    ProviderContainer& m_container;
    std::function<void(const PaletteResult&)> m_onOpen;
    Subscription m_preferences;

    QString m_query;
    int m_selectedIndex = 0;
    std::vector<PaletteResult> m_results;

    QLineEdit* m_field = nullptr;
    QLabel* m_searchIcon = nullptr;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_emptyPage = nullptr;
    std::vector<CommandPaletteRow*> m_rowWidgets;

    // The modal's panel and barrier, once the dialog is shown in them.
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_overlay;
};

} // namespace orvane
