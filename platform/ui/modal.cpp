#include "platform/ui/modal.h"

#include "platform/ui/focus_return.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvane {

namespace {

std::optional<int>& sheetDialogWidth()
{
    static std::optional<int> width;
    return width;
}

} // namespace

QWidget* firstInputField(QWidget* content)
{
    QWidget* widget = content;
    do {
        const bool field =
            (qobject_cast<QLineEdit*>(widget) && !static_cast<QLineEdit*>(widget)->isReadOnly()) ||
            (qobject_cast<QPlainTextEdit*>(widget) &&
             !static_cast<QPlainTextEdit*>(widget)->isReadOnly()) ||
            (qobject_cast<QTextEdit*>(widget) && !static_cast<QTextEdit*>(widget)->isReadOnly()) ||
            qobject_cast<QAbstractSpinBox*>(widget) ||
            (qobject_cast<QComboBox*>(widget) && static_cast<QComboBox*>(widget)->isEditable());
        if (field && widget->isEnabled() && widget->isVisibleTo(content) &&
            (widget->focusPolicy() & Qt::TabFocus))
            return widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != content && content->isAncestorOf(widget));
    return nullptr;
}

QWidget* defaultButtonIn(QWidget* content)
{
    for (QPushButton* button : content->findChildren<QPushButton*>())
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(content))
            return button;
    return nullptr;
}

QWidget* openingFocusIn(QWidget* content)
{
    QWidget* target = firstInputField(content);
    return target ? target : defaultButtonIn(content);
}

void setSheetDialogMinWindowWidth(std::optional<int> windowWidth)
{
    sheetDialogWidth() = windowWidth;
}

std::optional<int> sheetDialogMinWindowWidth()
{
    return sheetDialogWidth();
}

} // namespace orvane

namespace orvane::detail {

namespace {

const QColor kBarrierColor(0, 0, 0, 138);
constexpr int kBackdropRefreshMs = 150;
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
constexpr int kDialogMinWidth = 280;
constexpr double kSheetMaxHeightFactor = 0.9;
// A sheet dragged down by more than this part of its height closes.
constexpr double kSheetDismissFactor = 1.0 / 3.0;
// A sheet shown as a dialog has no handle above its content: this much room instead, and as much
// below it, and at its sides as much as keeps the content's square corners inside the rounded
// ones at that height.
constexpr int kSheetDialogInset = 16;
constexpr int kPanelRadius = 28;

int sheetDialogSideInset()
{
    const double rise = kPanelRadius - kSheetDialogInset;
    return int(std::ceil(kPanelRadius - std::sqrt(kPanelRadius * kPanelRadius - rise * rise)));
}

const QString kSheetStyle =
    QStringLiteral("#modal-sheet { background: palette(window); "
                   "border-top-left-radius: 28px; border-top-right-radius: 28px; }");
const QString kSheetDialogStyle =
    QStringLiteral("#modal-sheet { background: palette(window); border-radius: 28px; }");

int heightFor(QWidget* widget, int width)
{
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return height >= 0 ? height : widget->sizeHint().height();
}

// The visual grip on top of a sheet; reports how far it has been dragged down.
class DragHandle final : public QWidget
{
public:
    DragHandle(bool draggable, QWidget* parent) : QWidget(parent), m_draggable(draggable)
    {
        setObjectName(QStringLiteral("sheet-drag-handle"));
        setFixedHeight(28);
        if (m_draggable)
            setCursor(Qt::OpenHandCursor);
    }

    std::function<void(int)> onDrag;
    std::function<void(int)> onRelease;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor grip = palette().color(QPalette::WindowText);
        grip.setAlphaF(0.4f);
        QPainterPath path;
        path.addRoundedRect(QRectF((width() - 32) / 2.0, 12, 32, 4), 2, 2);
        painter.fillPath(path, grip);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!m_draggable || event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_start = event->globalPosition().y();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging && onDrag)
            onDrag(offset(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        if (onRelease)
            onRelease(offset(event));
    }

private:
    int offset(QMouseEvent* event) const
    {
        return std::max(0, int(std::lround(event->globalPosition().y() - m_start)));
    }

    bool m_draggable;
    bool m_dragging = false;
    double m_start = 0;
};

} // namespace

// A frameless window over the whole main window: the dimmed barrier, with the dialog or the
// sheet on it. The barrier is opaque: it paints a picture of the window under it, dimmed, so
// nothing depends on a compositor blending translucent windows (without one they show black).
class ModalOverlay final : public QDialog
{
public:
    ModalOverlay(QWidget* root, QWidget* anchor, QWidget* parent, ModalSpec setup,
                 std::shared_ptr<ModalState> state);
    ~ModalOverlay() override;

    QWidget* root() const { return m_root; }
    bool isOpenOver(const QWidget* root) const { return m_root == root && !m_state->done; }
    void setContent(QWidget* content);
    // Whether a sheet shows as a centred dialog at the current width.
    bool sheetAsDialog() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow();
    void layoutPanel();
    void watchAnchor(QWidget* anchor);
    void anchorLeft();
    // The window right under this one: the main window, or the modal this one opened over.
    QWidget* below() const;
    void refreshBackdrop();
    // Whether `window` is one this modal covers while it is the top one over its main window:
    // the main window or a modal under this one.
    bool covers(const QWindow* window) const;
    // Input the window system still sends to a covered window: keys go to this modal's focus,
    // anything else goes nowhere.
    bool takeCoveredInput(QWindow* window, QEvent* event);
    // A shortcut of a covered window does not fire while its window is still the active one
    // (before the window system activates this modal): its key comes to this modal instead.
    bool takeCoveredShortcut(QObject* shortcut, QEvent* event);
    // Sends a key to this modal as a plain key: no shortcut is looked up for it, or the way
    // back of the window under, still the active one, would take it again.
    void sendKeyToSelf(const QKeyEvent& key);

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_anchor;
    // The anchor and its parents below the window: hiding any of them takes the anchor away.
    std::vector<QPointer<QWidget>> m_anchorChain;
    DragHandle* m_handle = nullptr;
    ModalSpec m_spec;
    std::shared_ptr<ModalState> m_state;
    QFrame* m_panel;
    QVBoxLayout* m_panelLayout;
    QPixmap m_backdrop;
    // Repaints under the barrier are gathered into one new picture at most this often: the first
    // one after a quiet while is taken on the next turn (the window under repaints as the modal
    // takes its focus), those soon after it wait for the rest of the while.
    QTimer m_backdropTimer;
    QElapsedTimer m_sinceRepaintPicture;
    int m_drag = 0;
    bool m_forwarding = false;
};

namespace {

// Open overlays, oldest first: a new modal goes over the newest one of its window.
std::vector<QPointer<ModalOverlay>>& openOverlays()
{
    static std::vector<QPointer<ModalOverlay>> overlays;
    return overlays;
}

void finish(const std::shared_ptr<ModalState>& state, bool accepted)
{
    if (state->done)
        return;
    state->done = true;
    state->accepted = accepted;
    if (const auto waiter = std::exchange(state->waiter, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

// The first control Tab reaches inside `content`; a scrolling area round the content is none.
QWidget* firstStopIn(QWidget* content)
{
    for (QWidget* widget = content->nextInFocusChain();
         widget && widget != content && content->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        const bool scroller =
            qobject_cast<QAbstractScrollArea*>(widget) && !qobject_cast<QAbstractItemView*>(widget);
        if (!scroller && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(content))
            return widget;
    }
    return nullptr;
}

QWidget* rootOf(QWidget* anchor)
{
    QWidget* window = anchor->window();
    while (auto* overlay = dynamic_cast<ModalOverlay*>(window))
        window = overlay->root() ? overlay->root()->window() : nullptr;
    return window;
}

} // namespace

ModalOverlay::ModalOverlay(QWidget* root, QWidget* anchor, QWidget* parent, ModalSpec setup,
                           std::shared_ptr<ModalState> state)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_root(root), m_anchor(anchor),
      m_spec(setup), m_state(std::move(state)), m_panel(new QFrame(this)),
      m_panelLayout(new QVBoxLayout(m_panel))
{
    setObjectName(QStringLiteral("modal-barrier"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setLayoutDirection(root->layoutDirection());
    m_backdropTimer.setSingleShot(true);
    connect(&m_backdropTimer, &QTimer::timeout, this, [this] {
        m_sinceRepaintPicture.start();
        refreshBackdrop();
    });

    const bool sheet = m_spec.kind == ModalKind::sheet;
    m_panel->setObjectName(sheet ? QStringLiteral("modal-sheet") : QStringLiteral("modal-dialog"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setAutoFillBackground(true);
    m_panel->setStyleSheet(sheet ? kSheetStyle
                                 : QStringLiteral("#modal-dialog { background: palette(window); "
                                                  "border-radius: 28px; }"));
    m_panelLayout->setSpacing(0);
    if (sheet) {
        m_panelLayout->setContentsMargins(0, 0, 0, 0);
        auto* handle = new DragHandle(m_spec.dragDismissible, m_panel);
        m_handle = handle;
        handle->onDrag = [this](int offset) {
            m_drag = offset;
            layoutPanel();
        };
        handle->onRelease = [this](int offset) {
            if (offset > m_panel->height() * kSheetDismissFactor) {
                reject();
                return;
            }
            m_drag = 0;
            layoutPanel();
        };
        m_panelLayout->addWidget(handle);
    } else {
        m_panelLayout->setContentsMargins(24, 24, 24, 24);
    }
    m_panel->installEventFilter(this);
    m_root->installEventFilter(this);
    if (QWidget* under = below(); under && under != m_root)
        under->installEventFilter(this);
    watchAnchor(anchor);
    // The window system sends keys to the window it last activated until it activates this one:
    // a word typed right after the shortcut that opened a modal belongs to the modal.
    QCoreApplication::instance()->installEventFilter(this);

    connect(this, &QDialog::finished, this, [this](int result) {
        finish(m_state, result == QDialog::Accepted);
        deleteLater();
    });
    openOverlays().emplace_back(this);
}

ModalOverlay::~ModalOverlay()
{
    auto& overlays = openOverlays();
    overlays.erase(std::remove_if(overlays.begin(), overlays.end(),
                                  [this](const auto& o) { return !o || o.data() == this; }),
                   overlays.end());
    // Taken down with its window, or by a modal under it: nothing was chosen.
    finish(m_state, false);
}

void ModalOverlay::setContent(QWidget* content)
{
    content = content ? content : new QWidget;
    m_panelLayout->addWidget(content, 1);
    follow();
    // Unless the content chose its own focus, typing starts in its first field; a question
    // without one waits on its default button, so Enter never answers other than it shows. With
    // neither (a choice to make before the action is ready) it starts on the first stop.
    if (!focusWidget() || !isAncestorOf(focusWidget())) {
        QWidget* target = openingFocusIn(content);
        if (!target)
            target = firstStopIn(content);
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }
    setProperty(kShowFocusAtOpenProperty, true);
}

void ModalOverlay::watchAnchor(QWidget* anchor)
{
    if (!anchor)
        return;
    connect(anchor, &QObject::destroyed, this, &ModalOverlay::anchorLeft, Qt::QueuedConnection);
    for (QWidget* widget = anchor; widget && widget != m_root; widget = widget->parentWidget()) {
        m_anchorChain.emplace_back(widget);
        widget->installEventFilter(this);
    }
}

void ModalOverlay::anchorLeft()
{
    if (m_state->done)
        return;
    // Hidden with its whole window (minimised, sent to the tray) is not leaving.
    if (m_anchor && (m_anchor->isVisible() || (m_root && !m_root->isVisible())))
        return;
    reject();
}

bool ModalOverlay::sheetAsDialog() const
{
    const std::optional<int> from = sheetDialogMinWindowWidth();
    return m_spec.kind == ModalKind::sheet && from && width() >= *from;
}

QWidget* ModalOverlay::below() const
{
    QWidget* parent = parentWidget();
    return parent ? parent->window() : m_root.data();
}

void ModalOverlay::refreshBackdrop()
{
    m_backdropTimer.stop();
    QWidget* under = below();
    m_backdrop = under ? under->grab() : QPixmap();
    update();
}

void ModalOverlay::follow()
{
    if (!m_root)
        return;
    setGeometry(QRect(m_root->mapToGlobal(QPoint(0, 0)), m_root->size()));
    layoutPanel();
    refreshBackdrop();
}

void ModalOverlay::layoutPanel()
{
    const QSize area = size();
    if (m_spec.kind == ModalKind::dialog) {
        int width = std::min(m_spec.maxWidth, area.width() - 2 * kDialogInsetX);
        width = std::max(width, std::min(kDialogMinWidth, area.width()));
        const int height = std::min(heightFor(m_panel, width), area.height() - 2 * kDialogInsetY);
        m_panel->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width,
                             std::max(height, 0));
        return;
    }
    const bool asDialog = sheetAsDialog();
    if (m_handle && m_handle->isHidden() != asDialog) {
        m_handle->setHidden(asDialog);
        m_panel->setProperty("presentation", asDialog ? "dialog" : "bottomSheet");
        m_panel->setStyleSheet(asDialog ? kSheetDialogStyle : kSheetStyle);
        const int inset = asDialog ? kSheetDialogInset : 0;
        const int side = asDialog ? sheetDialogSideInset() : 0;
        m_panelLayout->setContentsMargins(side, inset, side, inset);
    }
    if (asDialog) {
        const int width = std::max(std::min(m_spec.maxWidth, area.width() - 2 * kDialogInsetX),
                                   std::min(kDialogMinWidth, area.width()));
        const int room = area.height() - 2 * kDialogInsetY;
        const int height =
            std::min(m_spec.heightFactor ? int(std::lround(*m_spec.heightFactor * area.height()))
                                         : heightFor(m_panel, width),
                     room);
        m_panel->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width,
                             std::max(height, 0));
        return;
    }
    const int width = std::min(m_spec.maxWidth, area.width());
    const int height = m_spec.heightFactor ? int(std::lround(*m_spec.heightFactor * area.height()))
                                           : std::min(heightFor(m_panel, width),
                                                      int(area.height() * kSheetMaxHeightFactor));
    m_panel->setGeometry((area.width() - width) / 2, area.height() - height + m_drag, width,
                         height);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->isWindowType() && takeCoveredInput(static_cast<QWindow*>(watched), event))
        return true;
    if (event->type() == QEvent::ShortcutOverride && m_forwarding) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Shortcut && takeCoveredShortcut(watched, event))
        return true;
    const bool under = watched->isWidgetType() && watched == below();
    if (under && event->type() == QEvent::UpdateRequest && !m_backdropTimer.isActive()) {
        const qint64 since = m_sinceRepaintPicture.isValid() ? m_sinceRepaintPicture.elapsed()
                                                             : qint64(kBackdropRefreshMs);
        m_backdropTimer.start(int(std::max<qint64>(0, kBackdropRefreshMs - since)));
    }
    if (watched == m_root.data()) {
        const auto type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
            follow();
    } else if (event->type() == QEvent::Hide && !event->spontaneous() &&
               std::any_of(m_anchorChain.begin(), m_anchorChain.end(),
                           [watched](const auto& widget) { return widget.data() == watched; })) {
        // Decided on a later turn: a page that is only being moved shows again at once.
        QMetaObject::invokeMethod(this, &ModalOverlay::anchorLeft, Qt::QueuedConnection);
    } else if (watched == m_panel && event->type() == QEvent::LayoutRequest) {
        layoutPanel();
    }
    return QDialog::eventFilter(watched, event);
}

bool ModalOverlay::covers(const QWindow* window) const
{
    if (m_state->done || !isVisible() || !m_root)
        return false;
    const auto& overlays = openOverlays();
    const auto top = std::find_if(overlays.rbegin(), overlays.rend(), [this](const auto& overlay) {
        return overlay && overlay->isOpenOver(m_root) && overlay->isVisible();
    });
    if (top == overlays.rend() || top->data() != this)
        return false;
    if (window == m_root->windowHandle())
        return true;
    return std::any_of(overlays.begin(), overlays.end(), [this, window](const auto& overlay) {
        return overlay && overlay != this && overlay->isOpenOver(m_root) &&
               overlay->windowHandle() == window;
    });
}

bool ModalOverlay::takeCoveredInput(QWindow* window, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    if (!covers(window))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // No shortcut of the window under fires: the key comes as a key press, to this modal.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        sendKeyToSelf(*static_cast<QKeyEvent*>(event));
    return true;
}

bool ModalOverlay::takeCoveredShortcut(QObject* shortcut, QEvent* event)
{
    QObject* owner = nullptr;
    if (auto* ofKeys = qobject_cast<QShortcut*>(shortcut))
        owner = ofKeys->parent();
    else if (auto* action = qobject_cast<QAction*>(shortcut))
        owner = action->parent();
    auto* widget = qobject_cast<QWidget*>(owner);
    if (!widget || !covers(widget->window()->windowHandle()))
        return false;
    const QKeySequence keys = static_cast<QShortcutEvent*>(event)->key();
    if (!keys.isEmpty()) {
        const QKeyCombination combination = keys[0];
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            sendKeyToSelf(QKeyEvent(type, combination.key(), combination.keyboardModifiers()));
    }
    return true;
}

void ModalOverlay::sendKeyToSelf(const QKeyEvent& key)
{
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                   key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                   ushort(key.count()));
    QWindow* own = windowHandle();
    if (!own || m_forwarding)
        return;
    m_forwarding = true;
    QCoreApplication::sendEvent(own, &copy);
    m_forwarding = false;
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backdrop.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        painter.drawPixmap(QPoint(0, 0), m_backdrop);
    painter.fillRect(rect(), kBarrierColor);
}

void ModalOverlay::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutPanel();
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (m_spec.barrierDismissible && event->button() == Qt::LeftButton &&
        !m_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the content (a field's own action), not to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects: closed with nothing
}

std::shared_ptr<ModalState>
openModal(QWidget* anchor, const ModalSpec& setup,
          const std::function<QWidget*(const std::shared_ptr<ModalState>&)>& build)
{
    auto state = std::make_shared<ModalState>();
    QWidget* root = anchor ? rootOf(anchor) : nullptr;
    if (!root) {
        state->done = true;
        return state;
    }
    QWidget* parent = root;
    for (const auto& overlay : openOverlays()) {
        if (overlay && overlay->isOpenOver(root))
            parent = overlay;
    }
    auto* overlay = new ModalOverlay(root, anchor, parent, setup, state);
    state->overlay = overlay;
    giveFocusBackWhenClosed(overlay, anchor);
    try {
        overlay->setContent(build(state));
    } catch (...) {
        delete overlay;
        throw;
    }
    // Not modal to Qt, which would drop the keys the window system still sends to the window
    // under until it activates the barrier: the barrier keeps that window's input itself.
    if (!state->done)
        overlay->show();
    return state;
}

} // namespace orvane::detail

namespace orvane {

bool modalOpenOver(const QWidget* widget)
{
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    return std::any_of(detail::openOverlays().begin(), detail::openOverlays().end(),
                       [window](const auto& overlay) {
                           return overlay && overlay->isVisible() && overlay->isOpenOver(window);
                       });
}

} // namespace orvane

namespace orvane::detail {

void closeModal(const std::shared_ptr<ModalState>& state, bool accepted)
{
    if (state->done)
        return;
    if (ModalOverlay* overlay = state->overlay)
        overlay->done(accepted ? QDialog::Accepted : QDialog::Rejected);
    else
        finish(state, accepted);
}

} // namespace orvane::detail
