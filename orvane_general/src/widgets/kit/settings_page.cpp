/*
 * Builds the frame that settings pages share and keeps its marks, save controls and leave question
 * in step with the fields. The constructor makes the app bar and the load faces, startLoading()
 * keeps the read for the retry too, and showLoad() picks the face. Once groups() has been called,
 * each changed() from SettingsGroups goes through one handler, which sets every registered mark
 * and then the save button and bar. Marks and group states are kept in separate maps, so either
 * may arrive first.
 */
#include "widgets/kit/settings_page.h"

#include "platform/router/router.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/pixmap_canvas.h"
#include "widgets/kit/settings_groups.h"
#include "widgets/load_states.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/unsaved_changes_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

QPixmap settingsDot(const QColor& color, int size)
{
    return roundDot(color, size, 2);
}

// The group mark.

GroupMarkView::GroupMarkView(const QString& dirtyKey, const QString& errorKey, QWidget* parent)
    : QWidget(parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QHBoxLayout* row = bareRow(this, 0);
    m_dirty = new QLabel(this);
    m_dirty->setObjectName(dirtyKey);
    m_dirty->setAccessibleName(kDirtyLabel);
    m_dirty->setPixmap(settingsDot(theme.scheme.primary, 8));
    m_dirty->hide();
    row->addWidget(m_dirty);
    m_error = new QLabel(this);
    m_error->setObjectName(errorKey);
    m_error->setAccessibleName(kErrorLabel);
    m_error->setPixmap(
        materialIcon(QStringLiteral("error_outline"), theme.scheme.error, 14).pixmap(14, 14));
    m_error->hide();
    row->addWidget(m_error);
    // Starts hidden, as a group has no mark until setMark() gives it one.
    hide();
}

void GroupMarkView::setMark(GroupMark mark, const QString& message)
{
    m_mark = mark;
    m_error->setToolTip(message);
    m_error->setAccessibleDescription(message);
    // Takes no room without a mark.
    setVisible(mark != GroupMark::none);
    // A failure outranks the changes it failed to save.
    m_dirty->setVisible(mark == GroupMark::dirty);
    m_error->setVisible(mark == GroupMark::failed);
}

// The save bar.

SettingsSaveBar::SettingsSaveBar(Keys keys, QWidget* parent) : QWidget(parent)
{
    setObjectName(keys.bar);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    auto* inner = new QWidget(this);
    // Only the contents are held to the page's column width; the bar itself may be wider, and its
    // background is painted across all of it.
    inner->setMaximumWidth(SettingsPage::kColumnWidth);
    QHBoxLayout* row = bareRow(inner, 8);
    m_mark = new QLabel(inner);
    row->addWidget(m_mark);
    m_status = new QLabel(inner);
    m_status->setObjectName(keys.status);
    row->addWidget(m_status, 1);
    m_submit = new BusyButton(kSubmitText, keys.submit, inner, 20);
    m_submit->setMinimumSize(140, 48);
    row->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, &SettingsSaveBar::saveRequested);
    outer->addWidget(inner);
    // Gives the icon, text and button their first state, since changed() may not come until the
    // user edits something.
    show(false, false);
}

// Draws the state and leaves visibility alone. It hides QWidget::show() by name, so a caller
// holding this type must go through QWidget to reach that one.
void SettingsSaveBar::show(bool dirty, bool saving)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_dirty = dirty;
    if (dirty) {
        m_mark->setPixmap(settingsDot(theme.scheme.error, 10));
        m_status->setText(kDirtyText);
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
    } else {
        m_mark->setPixmap(
            materialIcon(QStringLiteral("check_circle"), theme.scheme.primary, 18).pixmap(18, 18));
        m_status->setText(kCleanText);
        m_status->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    }
    m_submit->setBusy(saving, dirty);
}

void SettingsSaveBar::paintEvent(QPaintEvent*)
{
    // Raised over the page: the surface with a shadow line along its top.
    QPainter painter(this);
    // The colours are looked up on each paint and not kept in the bar.
    const OrvaneTheme& theme = currentOrvaneTheme();
    painter.fillRect(rect(), theme.scheme.surface);
    painter.fillRect(QRect(0, 0, width(), 1), theme.scheme.outlineVariant);
}

// The page.

SettingsPage::SettingsPage(ProviderContainer& container, const QString& title, Keys keys,
                           QWidget* parent)
    : QWidget(parent), m_container(container)
{
    if (!keys.page.isEmpty())
        setObjectName(keys.page);
    m_outer = bareColumn(this, 0);
    m_outer->addWidget(
        new OrvaneSubPageAppBar(title, m_container.read(routerProvider).get(), this));

    // The retry reads m_load when it is pressed, because the page is built before startLoading()
    // supplies the function.
    m_body = new LoadStates(
        [this] {
            if (m_load)
                m_load();
        },
        this);
    if (!keys.loading.isEmpty())
        m_body->setLoadingKey(keys.loading);
    if (!keys.error.isEmpty())
        m_body->errorView()->setObjectName(keys.error);

    auto* content = new QWidget;
    m_column = bareColumn(content, 16);
    // This stretch must stay the last item, since addToColumn() counts on it when it works out
    // where to insert.
    m_column->addStretch(1);
    m_scroll = new QScrollArea;
    if (!keys.form.isEmpty())
        m_scroll->setObjectName(keys.form);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    m_padding = ResponsiveScrollPadding::install(m_scroll, kColumnWidth, QMargins(16, 16, 16, 24));

    // The scrolling column, and under it the save bar when the page has one.
    auto* face = new QWidget;
    QVBoxLayout* faceColumn = bareColumn(face, 0);
    // The scroll area takes all the spare height, so a save bar added under it later keeps its own
    // height at the foot.
    faceColumn->addWidget(m_scroll, 1);
    m_body->setContent(face);
    m_outer->addWidget(m_body, 1);
}

// The loading face is put up before the read can run, so a read that finishes at once replaces it
// and is not covered by it. With `afterFirstFrame` false the read is started before this returns,
// so the signals that report its result must be connected beforehand.
void SettingsPage::startLoading(std::function<void()> load, bool afterFirstFrame)
{
    m_load = std::move(load);
    showLoad(true, std::nullopt);
    if (!afterFirstFrame) {
        m_load();
        return;
    }
    // The first frame shows the loading face; the read starts after it.
    afterNextFrame(this, [this] { m_load(); });
}

void SettingsPage::addToColumn(QWidget* widget, Qt::Alignment alignment)
{
    // Inserts just before the closing stretch: an empty column counts 1 and the widget goes to
    // index 0; with two widgets the count is 3 and the next goes to index 2.
    m_column->insertWidget(m_column->count() - 1, widget, 0, alignment);
}

void SettingsPage::setColumnSpacing(const QMargins& padding, int spacing, int maxWidth)
{
    m_column->setSpacing(spacing);
    // The old padding helper goes before the new one is installed, so that two of them don't both
    // set margins on the same scroll area.
    delete m_padding;
    m_padding = ResponsiveScrollPadding::install(m_scroll, maxWidth, padding);
}

namespace {

// Shared by both kinds of section: `title` is either the bare label or a heading row that also
// holds the group's mark.
QWidget* settingsSection(const QString& key, QWidget* title, const QString& description,
                         const std::vector<QWidget*>& children)
{
    auto* content = new QWidget;
    QVBoxLayout* column = bareColumn(content, 12);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(title);
    // A mark first: a description that opens with a Latin word still reads right to left.
    auto* note = new QLabel(QChar(0x200F) + description, content);
    note->setProperty("orvaneTone", QStringLiteral("variant"));
    note->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    note->setWordWrap(true);
    header->addWidget(note);
    column->addLayout(header);
    for (QWidget* child : children)
        column->addWidget(child);
    auto* card = new SoftCard(content);
    card->setObjectName(key);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

} // namespace

QWidget* SettingsPage::section(const QString& key, QLabel* title, const QString& description,
                               const std::vector<QWidget*>& children)
{
    return settingsSection(key, title, description, children);
}

QWidget* SettingsPage::groupSection(int group, const QString& key, QLabel* title,
                                    const QString& description,
                                    const std::vector<QWidget*>& children)
{
    auto* heading = new QWidget;
    QHBoxLayout* row = bareRow(heading, 8);
    row->addWidget(title);
    auto* mark = new GroupMarkView(sectionDirtyKey(key), sectionErrorKey(key));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    // Takes the rest of the row, which keeps the mark next to the title and not at the far edge.
    row->addStretch(1);
    // Also brings the new mark up to date if the group's state was set before its section was
    // built.
    addGroupMark(group, mark);
    return settingsSection(key, heading, description, children);
}

QLabel* SettingsPage::sectionTitle(const QString& text)
{
    return wrappedText(text, TextRole::titleMedium, currentOrvaneTheme().scheme.onSurface, true);
}

QPushButton* SettingsPage::addSaveButton(const QString& key, Qt::Alignment alignment,
                                         std::function<void()> save)
{
    // Made without a parent; the column's layout gives it one when it is added below.
    m_save = new BusyButton(kSaveText, key, nullptr, 20);
    m_save->setDefault(true);
    m_save->setMinimumWidth(160);
    m_save->setMinimumHeight(BusyRow::kHeight);
    connect(m_save, &QPushButton::clicked, this, std::move(save));
    addToColumn(m_save, alignment);
    return m_save;
}

SettingsSaveBar* SettingsPage::addSaveBar(SettingsSaveBar::Keys keys, std::function<void()> save)
{
    // Without a function of its own the bar saves the changed groups. The members are read at the
    // click, so groups() may be called after this; until it has been given a save function, the
    // click does nothing.
    if (!save)
        save = [this] {
            if (m_groups && m_saveGroup)
                runDetached(m_groups->saveChanged(m_saveGroup));
        };
    m_saveBar = new SettingsSaveBar(std::move(keys));
    SnackBarHost::keepAbove(m_saveBar);
    connect(m_saveBar, &SettingsSaveBar::saveRequested, this, std::move(save));
    // The scroll area's parent is the content face made in the constructor. Placed in that layout,
    // the bar stays still while the column scrolls and is shown only along with the content.
    m_scroll->parentWidget()->layout()->addWidget(m_saveBar);
    return m_saveBar;
}

void SettingsPage::setFirstField(std::function<QWidget*()> field)
{
    m_firstField = std::move(field);
}

bool SettingsPage::showLoad(bool loading, const std::optional<QString>& error, bool loaded)
{
    if (loading) {
        m_body->showLoading();
        return false;
    }
    // A read that ended with neither an error nor any settings also lands here, with an empty
    // message.
    if (error || !loaded) {
        m_body->showError(error.value_or(QString()));
        return false;
    }
    // Must be asked before showContent(), after which the answer would be yes each time. It keeps
    // a later render from pulling the focus back to the first field while the user is in another
    // one.
    const bool first = !m_body->showsContent();
    m_body->showContent();
    if (first && m_firstField) {
        // The function may return null, and then the focus stays where it is.
        if (QWidget* field = m_firstField())
            field->setFocus();
    }
    return true;
}

void SettingsPage::showSaving(bool saving, bool dirty)
{
    if (m_save) {
        // Disabling a focused button would pass the focus on and scroll the form to wherever it
        // landed: it is held back and given back when the save is done.
        if (saving && m_save->hasFocus()) {
            m_save->clearFocus();
            m_saveHeldFocus = true;
        }
        m_save->setBusy(saving);
        // Comes after setBusy(), because a disabled button can't take the focus. The flag limits
        // this to a button that gave the focus up itself, so a save started elsewhere doesn't move
        // it.
        if (!saving && m_saveHeldFocus) {
            m_saveHeldFocus = false;
            m_save->setFocus();
        }
    }
    if (m_saveBar)
        m_saveBar->show(dirty, saving);
}

SettingsGroups* SettingsPage::groups(std::function<QCoro::Task<>(int group)> save)
{
    // An empty `save` leaves the earlier one in place, so later calls can simply fetch the groups.
    if (save)
        m_saveGroup = std::move(save);
    // Returning here keeps the guard and the handler below from being set up a second time.
    if (m_groups)
        return m_groups;
    m_groups = new SettingsGroups(this);
    guardUnsavedChanges([this] { return m_groups->dirty(); },
                        [this] { return m_groups->saving(); });
    // A failed group normally still differs from its saved values, so the failure is asked for
    // first: a group that is both shows the error icon, and falls back to the dot or to nothing
    // once its failure is dropped.
    connect(m_groups, &SettingsGroups::changed, this, [this] {
        for (const auto& [group, view] : m_marks) {
            const std::optional<QString> failure = m_groups->failure(group);
            setGroupMark(group,
                         failure                       ? GroupMark::failed
                         : m_groups->groupDirty(group) ? GroupMark::dirty
                                                       : GroupMark::none,
                         failure.value_or(QString()));
        }
        // Runs after the marks and covers the start and end of a save too, as both emit changed().
        showSaving(m_groups->saving(), m_groups->dirty());
    });
    return m_groups;
}

void SettingsPage::setGroupMark(int group, GroupMark mark, const QString& message)
{
    // Stored even when no view is registered for the group yet; addGroupMark() picks it up later.
    m_markStates[group] = {mark, message};
    if (const auto view = m_marks.find(group); view != m_marks.end())
        view->second->setMark(mark, message);
}

GroupMark SettingsPage::groupMark(int group) const
{
    // A group whose mark was never set counts as having none.
    const auto found = m_markStates.find(group);
    return found == m_markStates.end() ? GroupMark::none : found->second.first;
}

void SettingsPage::addGroupMark(int group, GroupMarkView* view)
{
    m_marks[group] = view;
    const auto found = m_markStates.find(group);
    if (found != m_markStates.end())
        view->setMark(found->second.first, found->second.second);
}

void SettingsPage::guardUnsavedChanges(std::function<bool()> dirty, std::function<bool()> saving)
{
    // One guard serves the page, and a later call replaces the questions it asks. A page that
    // calls groups() already has them set to its fields.
    if (!m_guard)
        m_guard = new UnsavedChangesGuard(this);
    m_guard->setStateSource(std::move(dirty), std::move(saving));
}

void SettingsPage::showMessage(const QString& text)
{
    // With no host found for this page, the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = text});
}

} // namespace orvane
