/*
 * Loads a teacher's public profile and media, shows them in an editable form and saves the profile
 * back. The input widgets are created once and live as long as the page; a layout change moves
 * their sections into a new host, so typed text survives it. Text stays in the widgets until
 * profileFromForm collects it, while the three flags are written to m_profile as soon as they are
 * toggled. The fields m_loading and m_error decide through showState which view is visible, and
 * they also block save until a profile has been loaded.
 */
#include "ui/recruit/recruit_teacher_profile_page.h"

#include "core/service/loading_overlay.h"
#include "core/service/recruit_api_service.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_page_parts.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_text_filter.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Column widths that placeSections hands to ScrollColumn, for the two-column and the single-column
// form.
constexpr int profilePageWideMax = 1120;
constexpr int profilePageNarrowMax = 600;
constexpr int profileIntroLimit = 1024;

// A limit of 0 sets no maximum length; the years field uses that and relies on its validator
// instead.
QLineEdit *profilePageLine(const QString &name, const QString &hint, int limit)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    if (limit > 0)
        field->setMaxLength(limit);
    field->setMinimumHeight(40);
    AppTypography::setRole(field, TextRole::body);
    return field;
}

// A field under its label.
QWidget *profilePageField(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(RecruitUi::label(label, TextRole::captionStrong, TextTone::sub));
    column->addWidget(field);
    return box;
}

} // namespace

RecruitTeacherProfilePage::RecruitTeacherProfilePage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("recruitTeacherProfilePage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("老师公开主页"), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { requestClose(); });
    m_barSave = new QPushButton(QStringLiteral("保存"));
    m_barSave->setObjectName(QStringLiteral("recruitProfileBarSave"));
    m_barSave->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_barSave, Look::textButton);
    // This button and the large one at the end of the form run the same save, with the same
    // checks.
    connect(m_barSave, &QPushButton::clicked, this, [this] { save(); });
    m_bar->addAction(m_barSave);
    layout->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("recruitProfileBody"));
    // The rules reach the fields as descendants of the body, so they also apply to sections that
    // are moved in later. The transparent border reserves the pixel that the focus border uses, so
    // a field does not shift when it gains focus.
    RecruitPageParts::styleBody(m_body, [](const AppThemeColors &c) {
        return QStringLiteral("#recruitProfileBody { background: %1; }"
                              "#recruitProfileBody QLineEdit, #recruitProfileBody QPlainTextEdit { background: %2;"
                              " border: 1px solid transparent; border-radius: 8px; padding: 6px 10px; color: %3; }"
                              "#recruitProfileBody QLineEdit:focus, #recruitProfileBody QPlainTextEdit:focus {"
                              " border: 1px solid %4; }")
            .arg(SheetParts::css(c.bg), SheetParts::css(c.surface2), SheetParts::css(c.textPrimary),
                 SheetParts::css(c.primary));
    });
    // The order of the addWidget calls fixes the indexes showState uses: 0 for the spinner, 1 for
    // the error view, 2 for the form.
    m_body->addWidget(RecruitPageParts::loadingView(QStringLiteral("recruitProfileSpinner")));
    QPushButton *retry = nullptr;
    m_body->addWidget(RecruitPageParts::errorView(QStringLiteral("recruitProfileError"), &m_errorText, &retry));
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    m_scroll = ScrollColumn::area(m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    // The inputs are made without a parent and get one when the section builders put them into a
    // layout. They must therefore all exist before buildIntroSection and buildContactSection run.
    m_avatar = new AvatarView(72);
    m_avatar->setObjectName(QStringLiteral("recruitProfileAvatar"));
    m_name = profilePageLine(QStringLiteral("recruitProfileName"), QStringLiteral("例如：张老师钢琴工作室"), 64);
    m_specialty = profilePageLine(QStringLiteral("recruitProfileSpecialty"), QStringLiteral("例如：少儿钢琴启蒙、考级辅导"), 128);
    m_years = profilePageLine(QStringLiteral("recruitProfileYears"), QStringLiteral("例如：8"), 0);
    // Digits alone, or nothing: a sign or a decimal point cannot be typed, so the parsed value is
    // never negative.
    m_years->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_years));
    m_years->setInputMethodHints(Qt::ImhDigitsOnly);
    m_region = profilePageLine(QStringLiteral("recruitProfileRegion"), QStringLiteral("例如：上海·浦东"), 128);
    m_intro = new QPlainTextEdit;
    m_intro->setObjectName(QStringLiteral("recruitProfileIntro"));
    m_intro->setPlaceholderText(QStringLiteral("介绍教学经历、教学理念和适合的学员"));
    m_intro->setTabChangesFocus(true);
    AppTypography::setRole(m_intro, TextRole::body);
    // Five text lines and 20 pixels of extra room: a line spacing of 20 gives a height of 5 * 20 +
    // 20 = 120.
    m_intro->setFixedHeight(QFontMetrics(AppTypography::font(TextRole::body)).lineSpacing() * 5 + 20);
    // QPlainTextEdit has no maximum length of its own as QLineEdit does, so the limit is applied
    // from outside.
    RecruitTextFilter::capLength(m_intro, profileIntroLimit);
    m_phone = profilePageLine(QStringLiteral("recruitProfilePhone"), QStringLiteral("仅在开启公开后展示"), 32);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_wechat = profilePageLine(QStringLiteral("recruitProfileWechat"), QStringLiteral("仅在开启公开后展示"), 64);
    // A surface-coloured knob on a full primary track.
    ToggleSwitch::Colors switchColors;
    // A pointer to the colour's member, not a colour value, so it names a theme entry instead of
    // freezing one theme's shade.
    switchColors.onKnob = &AppThemeColors::surface;
    switchColors.onTrackAlpha = 1.0;
    switchColors.offKnob = &AppThemeColors::surface;
    m_showPhone = new ToggleSwitch;
    m_showPhone->setColors(switchColors);
    m_showPhone->setObjectName(QStringLiteral("recruitProfileShowPhone"));
    // The switch writes straight into m_profile, where save checks it and profileFromForm reads it
    // back.
    connect(m_showPhone, &ToggleSwitch::toggled, this, [this](bool on) { m_profile.showPhone = on; });
    m_showWechat = new ToggleSwitch;
    m_showWechat->setColors(switchColors);
    m_showWechat->setObjectName(QStringLiteral("recruitProfileShowWechat"));
    connect(m_showWechat, &ToggleSwitch::toggled, this, [this](bool on) { m_profile.showWechat = on; });
    m_consent = new QCheckBox(QStringLiteral("我确认公开素材已获得相关人员授权"));
    m_consent->setObjectName(QStringLiteral("recruitProfileConsent"));
    m_consent->setCursor(Qt::PointingHandCursor);
    AppTypography::setRole(m_consent, TextRole::bodySmall, TextTone::primary);
    connect(m_consent, &QCheckBox::toggled, this, [this](bool on) { m_profile.mediaConsent = on; });

    // Built once and kept. Later layout changes move these same sections and do not build them
    // again.
    m_introSection = buildIntroSection();
    m_contactSection = buildContactSection();
    m_mediaSection = buildMediaSection();
    m_save = RecruitPageParts::filledButton(QStringLiteral("保存公开资料"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("recruitProfileSave"));
    m_save->setFixedHeight(48);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_form = nullptr;

    // Has to be set before placeSections, which chooses the arrangement from it.
    m_wide = recruitIsWideWidth(width());
    placeSections();
    showState();
    guardTypedInput();
    // Comes last because it runs at once up to its first wait and needs the views and fields in
    // place.
    load();
}

RecruitTeacherProfilePage::~RecruitTeacherProfilePage() = default;

QWidget *RecruitTeacherProfilePage::buildIntroSection()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_avatar, 0, Qt::AlignLeft);
    // Stays hidden until showFlags finds an avatar address in a loaded or saved profile.
    m_avatar->hide();
    column->addWidget(profilePageField(QStringLiteral("老师/机构名称 *"), m_name));
    column->addWidget(profilePageField(QStringLiteral("擅长方向"), m_specialty));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    // Equal stretch gives the years and the region half of the row each.
    pair->addWidget(profilePageField(QStringLiteral("教龄（年）"), m_years), 1);
    pair->addWidget(profilePageField(QStringLiteral("所在地区"), m_region), 1);
    column->addLayout(pair);
    column->addWidget(profilePageField(QStringLiteral("老师简介"), m_intro));
    auto *section = new RecruitSection(QStringLiteral("公开介绍"), content);
    section->setObjectName(QStringLiteral("recruitProfileIntroSection"));
    return section;
}

// Puts an existing switch beside its two texts. The switch is passed in because the page keeps a
// pointer to it for showFlags.
QWidget *RecruitTeacherProfilePage::buildSwitchRow(ToggleSwitch *toggle, const QString &title, const QString &subtitle)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = RecruitUi::label(title, TextRole::bodySmall, TextTone::primary);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(RecruitUi::label(subtitle, TextRole::caption, TextTone::sub));
    line->addLayout(texts, 1);
    // The title is a separate label, so a screen reader would find no name on the switch itself.
    toggle->setAccessibleName(title);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The phone number and the WeChat id each stand directly above the switch that makes them public;
// save refuses a switch that is on while its field is blank.
QWidget *RecruitTeacherProfilePage::buildContactSection()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *note = RecruitUi::label(
        QStringLiteral("即使联系方式不公开，家长仍可通过页面底部的预约表单提交手机号，由你主动回访。"), TextRole::caption,
        TextTone::sub);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(profilePageField(QStringLiteral("联系电话"), m_phone));
    column->addWidget(buildSwitchRow(m_showPhone, QStringLiteral("在小程序页公开联系电话"), QStringLiteral("家长可直接拨打")));
    column->addWidget(profilePageField(QStringLiteral("微信号"), m_wechat));
    column->addWidget(buildSwitchRow(m_showWechat, QStringLiteral("在小程序页公开微信号"), QStringLiteral("家长可一键复制")));
    auto *section = new RecruitSection(QStringLiteral("联系方式"), content);
    section->setObjectName(QStringLiteral("recruitProfileContactSection"));
    return section;
}

// Builds a new host for the current width and moves the kept sections into it. Adding a section to
// the new layout takes it from its old parent, so its fields keep their text.
void RecruitTeacherProfilePage::placeSections()
{
    auto *host = new QWidget;
    host->setObjectName(m_wide ? QStringLiteral("recruitProfileWideHost") : QStringLiteral("recruitProfileNarrowHost"));
    const int edge = m_wide ? 24 : 16;
    QVBoxLayout *column = ScrollColumn::column(host, m_wide ? profilePageWideMax : profilePageNarrowMax,
                                               QMargins(edge, edge, edge, 24), 0);
    // Wide: introduction and contact on the left, media and the save button on the right. The
    // stretch under each side holds the shorter one at the top.
    if (m_wide) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("recruit_teacher_profile_wide_layout"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(m_introSection);
        left->addWidget(m_contactSection);
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        right->setSpacing(20);
        right->addWidget(m_mediaSection);
        right->addWidget(m_save);
        right->addStretch(1);
        line->addLayout(left, 1);
        line->addLayout(right, 1);
        column->addWidget(row);
    } else {
        // The column was created with a spacing of 0, which suits the single wide row; here the
        // sections are its direct items and need a gap.
        column->setSpacing(12);
        column->addWidget(m_introSection);
        column->addWidget(m_contactSection);
        column->addWidget(m_mediaSection);
        column->addSpacing(8);
        column->addWidget(m_save);
    }
    column->addStretch(1);
    // By now the sections and the save button have left the old host, so it can go without taking
    // them along. Deleting it before the move would destroy the fields. On the first call there is
    // no old host and this gives null.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(host);
    m_form = host;
    if (old)
        old->deleteLater();
}

void RecruitTeacherProfilePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The host is replaced just when the width crosses the threshold; other size changes are left
    // to the layouts.
    if (recruitIsWideWidth(width()) != m_wide) {
        m_wide = !m_wide;
        placeSections();
    }
}

// Must be called after a change to m_loading or m_error, since nothing else switches the view.
// Loading wins over an error.
void RecruitTeacherProfilePage::showState()
{
    // The bar stays visible in all three views, so its button has to be disabled by hand; the
    // large save button disappears together with the form.
    m_barSave->setEnabled(!m_loading && !m_error);
    if (m_loading)
        m_body->setCurrentIndex(0);
    else if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentIndex(1);
    } else
        m_body->setCurrentIndex(2);
}

QCoro::Task<void> RecruitTeacherProfilePage::load()
{
    // Marks this load as the newest. When a reply arrives under an older number, the check after
    // both waits drops it.
    const int generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    showState();
    QPointer<RecruitTeacherProfilePage> self(this);
    // Both requests run at once; the form shows only when both arrived.
    QCoro::Task<RecruitTeacherProfile> profileCall = RecruitApiService::instance().loadProfile();
    // Already running at this point, as a QCoro task starts when it is called, not when it is
    // awaited.
    QCoro::Task<QList<RecruitTeacherMedia>> mediaCall = RecruitApiService::instance().loadMedia();
    std::optional<RecruitTeacherProfile> profile;
    std::optional<QList<RecruitTeacherMedia>> media;
    std::exception_ptr failure;
    try {
        profile = co_await std::move(profileCall);
    } catch (...) {
        // Kept, not returned, so that the second request is awaited as well before the outcome is
        // judged.
        failure = std::current_exception();
    }
    try {
        media = co_await std::move(mediaCall);
    } catch (...) {
        // The first failure wins: if both requests fail, the message comes from the profile call.
        if (!failure)
            failure = std::current_exception();
    }
    // One check covers both waits, because no member is touched between them. It has to come
    // before the first use of self.
    if (!self || self->isClosed() || generation != self->m_generation)
        co_return;
    if (profile && media) {
        // The profile is stored before fillForm, which reads its texts and flags from m_profile
        // and replaces what stood in the fields.
        self->m_profile = *profile;
        self->m_media = *media;
        self->fillForm();
        self->keepTypedInput();
        self->rebuildMediaGrid();
    } else {
        // Reached when at least one request threw, so failure is set here. The other request's
        // result is discarded.
        self->m_error = RecruitActionFailure::text(failure);
        RecruitActionFailure::offerSignIn(failure);
    }
    // Cleared after the form is filled, so the form is not shown with blank or old values.
    self->m_loading = false;
    self->showState();
}

void RecruitTeacherProfilePage::fillForm()
{
    m_name->setText(m_profile.displayName);
    m_specialty->setText(m_profile.specialty);
    // Zero years shows as an empty field, so the hint stays visible, and profileFromForm turns the
    // empty field back into 0.
    m_years->setText(m_profile.teachingYears > 0 ? QString::number(m_profile.teachingYears) : QString());
    m_region->setText(m_profile.region);
    m_intro->setPlainText(m_profile.intro);
    m_phone->setText(m_profile.phone);
    m_wechat->setText(m_profile.wechat);
    showFlags();
}

// Brings the switches, the checkbox and the avatar in line with m_profile. It leaves the text
// fields alone, which lets save call it without overwriting what was typed during the request.
void RecruitTeacherProfilePage::showFlags()
{
    // The blockers last to the end of the method, so setting a state from the profile does not run
    // the toggled handlers as if the user had clicked.
    const QSignalBlocker phone(m_showPhone);
    const QSignalBlocker wechat(m_showWechat);
    const QSignalBlocker consent(m_consent);
    m_showPhone->setChecked(m_profile.showPhone);
    m_showWechat->setChecked(m_profile.showWechat);
    m_consent->setChecked(m_profile.mediaConsent);
    m_avatar->setVisible(!m_profile.avatarUrl.isEmpty());
    // The source is set just for a profile with an address; without one the view is hidden anyway.
    if (!m_profile.avatarUrl.isEmpty())
        m_avatar->setSource(m_profile.avatarUrl, AvatarView::initialOf(m_profile.displayName));
}

// Gathers what a save sends: the texts from the fields, and the flags and avatar address from
// m_profile because no text field holds them. The texts go out as typed, not trimmed.
RecruitTeacherProfile RecruitTeacherProfilePage::profileFromForm() const
{
    RecruitTeacherProfile profile;
    profile.displayName = m_name->text();
    profile.specialty = m_specialty->text();
    profile.intro = m_intro->toPlainText();
    profile.region = m_region->text();
    profile.phone = m_phone->text();
    profile.wechat = m_wechat->text();
    bool ok = false;
    // Empty text fails to parse and leaves ok false, as does a number too large for 64 bits; both
    // give 0 years. The text "12" gives 12.
    const qint64 years = m_years->text().trimmed().toLongLong(&ok);
    profile.teachingYears = ok ? years : 0;
    profile.avatarUrl = m_profile.avatarUrl;
    profile.showPhone = m_profile.showPhone;
    profile.showWechat = m_profile.showWechat;
    profile.mediaConsent = m_profile.mediaConsent;
    return profile;
}

// Gives true once the service has stored the profile, and false for a refused check or a failed
// request. The checks run in order and stop at the first one that fails, so the user sees one
// message at a time.
QCoro::Task<bool> RecruitTeacherProfilePage::save(bool showMessage)
{
    // A form that never loaded would save blanks over the stored profile.
    if (m_loading || m_error)
        co_return false;
    // Trimming serves the check alone: a name of nothing but spaces is refused.
    if (m_name->text().trimmed().isEmpty()) {
        RecruitToast::plain(QStringLiteral("请填写老师或机构名称"));
        co_return false;
    }
    // A phone number is required just when it is to be public; with the switch off the field may
    // stay blank.
    if (m_profile.showPhone && m_phone->text().trimmed().isEmpty()) {
        RecruitToast::plain(QStringLiteral("公开电话前请先填写联系电话"));
        co_return false;
    }
    if (m_profile.showWechat && m_wechat->text().trimmed().isEmpty()) {
        RecruitToast::plain(QStringLiteral("公开微信前请先填写微信号"));
        co_return false;
    }
    QPointer<RecruitTeacherProfilePage> self(this);
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("保存中..."));
    std::optional<RecruitTeacherProfile> saved;
    std::exception_ptr failure;
    try {
        // Reads the widgets before the coroutine is first suspended, while the page is still
        // there.
        RecruitTeacherProfile profile = profileFromForm();
        saved = co_await RecruitApiService::instance().saveProfile(std::move(profile));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, so the overlay does not stay up over the message that
    // follows.
    LoadingOverlay::dismissShown();
    if (!saved) {
        RecruitActionFailure::report(failure);
        co_return false;
    }
    // The profile given back by the service replaces m_profile, so later saves start from its
    // flags and avatar address. The fields are not refilled.
    if (self && !self->isClosed()) {
        self->m_profile = *saved;
        self->showFlags();
        self->keepTypedInput();
    }
    // Independent of the page: the save has succeeded even if the page closed while waiting, so
    // the message and the result still say so.
    if (showMessage)
        RecruitToast::success(QStringLiteral("资料已保存"));
    co_return true;
}

#include "moc_recruit_teacher_profile_page.cpp"
