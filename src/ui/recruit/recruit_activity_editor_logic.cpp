/*
 * Keeps the working copy of one activity and turns the typed form into the record that is sent.
 * Setters change the copy and emit changed(); typed text stays outside it until fromForm() merges
 * both. save() validates, sends the merged record and replaces the copy with the server's reply,
 * and publish() goes through save() first because it needs the saved id. The coroutines may
 * outlive the object, so they check a QPointer after waiting and before they touch members.
 */
#include "ui/recruit/recruit_activity_editor_logic.h"

#include "core/app/clock.h"
#include "core/bean/recruit/recruit_values.h"
#include "core/service/loading_overlay.h"
#include "core/service/recruit_api_service.h"
#include "ui/dialog/media_picker.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_toast.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace {
// highlightItems() cuts a longer stored list to this many rows.
constexpr int recruitEditorMaxHighlights = 5;
constexpr int recruitCoverMaxWidth = 1920;
constexpr int recruitCoverQuality = 88;

// Whole text only: a value with trailing garbage is no number.
std::optional<double> recruitEditorDecimal(const QString &text)
{
    // " 99.5 " gives 99.5, while "99x" and an empty text give nothing.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The server's message when it gave one, else the fixed text.
void recruitEditorShowError(std::exception_ptr failure)
{
    // The loading overlay goes first, so no failure path that ends here leaves it up.
    LoadingOverlay::dismissShown();
    RecruitActionFailure::report(failure);
}
} // namespace

RecruitActivityEditorLogic::RecruitActivityEditorLogic(const std::optional<RecruitActivity> &input,
                                                       const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    if (input) {
        // Never the opener's object: a round trip through the JSON form, then what it leaves out.
        m_activity = RecruitActivity::fromJson(input->toJson());
        // These four are carried over by hand. Another field that the JSON form omits would have
        // to be added here, or editing would lose it.
        m_activity.status = input->status;
        m_activity.publishDate = input->publishDate;
        m_activity.createDate = input->createDate;
        m_activity.updateDate = input->updateDate;
    } else {
        m_activity = RecruitActivity();
    }
    // Until a new cover is uploaded, the stored address serves as the preview address too.
    m_previewUrl = m_activity.coverUrl;
}

QString RecruitActivityEditorLogic::pageTitle() const
{
    // An empty id marks an activity that was not saved yet. save() takes over the returned record,
    // so the title can change while the editor stays open.
    return m_activity.id.isEmpty() ? QStringLiteral("创建招生活动") : QStringLiteral("编辑招生活动");
}

QString RecruitActivityEditorLogic::publishText() const
{
    return m_activity.status == RecruitValues::recruiting ? QStringLiteral("保存并更新海报")
                                                          : QStringLiteral("发布并生成海报");
}

RecruitActivityForm RecruitActivityEditorLogic::initialForm() const
{
    RecruitActivityForm form;
    form.title = m_activity.title;
    form.category = m_activity.category;
    form.audience = m_activity.targetAudience;
    form.intro = m_activity.intro;
    form.highlights = m_activity.highlights;
    // Missing amounts and a missing quota become empty texts, which fromForm() turns back into no
    // value.
    form.activityPrice = amountText(m_activity.activityPrice);
    form.originalPrice = amountText(m_activity.originalPrice);
    form.priceNote = m_activity.priceNote;
    form.schedule = m_activity.scheduleText;
    form.address = m_activity.address;
    form.quota = m_activity.quota ? QString::number(*m_activity.quota) : QString();
    return form;
}

RecruitActivity RecruitActivityEditorLogic::fromForm(const RecruitActivityForm &form) const
{
    // Starting from the working copy keeps what the form has no text for, such as id, status,
    // cover, price type, class mode and deadline.
    RecruitActivity record = m_activity;
    record.title = form.title;
    record.category = form.category;
    record.targetAudience = form.audience;
    record.intro = form.intro;
    record.highlights = form.highlights;
    // Price type 1 keeps both amounts and the note, type 0 keeps none of them, and another type
    // keeps the note alone.
    const bool fixed = m_activity.priceType == 1;
    // Hidden fields keep their text, but it no longer reaches the record.
    record.activityPrice = fixed ? recruitEditorDecimal(form.activityPrice) : std::nullopt;
    record.originalPrice = fixed ? recruitEditorDecimal(form.originalPrice) : std::nullopt;
    record.priceNote = m_activity.priceType == 0 ? QString() : form.priceNote;
    record.scheduleText = form.schedule;
    record.address = m_activity.classMode == 1 ? QString() : form.address;
    // An empty or unreadable quota becomes no quota rather than 0, so the ok flag decides and not
    // the number.
    bool ok = false;
    const qint64 quota = form.quota.trimmed().toLongLong(&ok);
    record.quota = ok ? std::optional<qint64>(quota) : std::nullopt;
    // Cleared in the outgoing copy only; m_activity keeps its own dates until a save replaces it.
    record.createDate.reset();
    record.updateDate.reset();
    return record;
}

RecruitActivity RecruitActivityEditorLogic::previewOf(const RecruitActivityForm &form) const
{
    RecruitActivity record = fromForm(form);
    // The preview address is put in for drawing only. The record that save() sends comes from
    // fromForm() and keeps the real coverUrl.
    if (record.coverType == 1)
        record.coverUrl = m_previewUrl;
    return record;
}

std::optional<QString> RecruitActivityEditorLogic::validate(const RecruitActivityForm &form) const
{
    // The checks run in a fixed order and stop at the first broken rule, so one message shows at a
    // time.
    if (form.title.trimmed().isEmpty())
        return QStringLiteral("请填写活动名称");
    if (m_activity.priceType == 1) {
        const std::optional<double> price = recruitEditorDecimal(form.activityPrice);
        if (!price)
            return QStringLiteral("请填写正确的活动价格");
        const std::optional<double> regular = recruitEditorDecimal(form.originalPrice);
        // Equal prices pass: 100 against 100 is accepted, 100 against 80 is refused. An original
        // price that does not parse counts as absent, as it does in fromForm().
        if (regular && *price > *regular)
            return QStringLiteral("原价不能低于活动价格");
    }
    const QString quota = form.quota.trimmed();
    // An empty quota is allowed. Text that is no whole number parses as 0, so "abc" is refused by
    // the same test as "0".
    if (!quota.isEmpty() && quota.toLongLong() < 1)
        return QStringLiteral("招生名额至少为1");
    if (m_activity.coverType == 1 && m_activity.coverUrl.isEmpty())
        return QStringLiteral("请选择自定义封面");
    return std::nullopt;
}

void RecruitActivityEditorLogic::setPriceType(qint64 type)
{
    // This and the other setters emit even when the value stays the same; the page then refreshes
    // the form and the preview.
    m_activity.priceType = type;
    Q_EMIT changed();
}

void RecruitActivityEditorLogic::setClassMode(qint64 mode)
{
    m_activity.classMode = mode;
    Q_EMIT changed();
}

void RecruitActivityEditorLogic::chooseTemplate(const QString &id)
{
    // An uploaded address stays and is still sent; the template shows.
    m_activity.coverType = 0;
    m_activity.coverTemplate = id;
    Q_EMIT changed();
}

void RecruitActivityEditorLogic::setDeadline(std::optional<QDateTime> deadline)
{
    m_activity.signupDeadline = std::move(deadline);
    Q_EMIT changed();
}

RecruitActivityEditorLogic::DeadlineRange RecruitActivityEditorLogic::deadlineRange() const
{
    // The clock is read once, so all four values belong to the same moment.
    const QDateTime now = m_clock.now();
    DeadlineRange range;
    range.start = m_activity.signupDeadline ? *m_activity.signupDeadline : now.addDays(7);
    range.first = QDateTime(now.date(), QTime(0, 0));
    // Midnight on 1 January three calendar years ahead, so the span is between two and three
    // years, depending on the day.
    range.last = QDateTime(QDate(now.date().year() + 3, 1, 1), QTime(0, 0));
    // A past deadline opens the date picker at now, but start keeps the stored value because the
    // time picker takes its time of day from it.
    range.initial = range.start < now ? now : range.start;
    // A deadline stored beyond the picker's range opens at its end.
    if (range.initial > range.last)
        range.initial = range.last;
    return range;
}

void RecruitActivityEditorLogic::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT changed();
}

QCoro::Task<std::optional<RecruitActivity>> RecruitActivityEditorLogic::save(RecruitActivityForm form)
{
    // A broken rule ends the save before the saving flag or the overlay is touched.
    if (const std::optional<QString> message = validate(form)) {
        RecruitToast::plain(*message);
        co_return std::nullopt;
    }
    QPointer<RecruitActivityEditorLogic> self(this);
    setSaving(true);
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("保存中..."));
    std::optional<RecruitActivity> saved;
    std::exception_ptr failure;
    try {
        // The form is a by-value parameter, so it lives in the coroutine and stays valid while the
        // request runs.
        saved = co_await RecruitApiService::instance().saveActivity(fromForm(form));
    } catch (...) {
        // The exception is kept and handled below, so success and failure share the step that
        // clears the saving flag.
        failure = std::current_exception();
    }
    if (!saved) {
        recruitEditorShowError(failure);
    } else {
        LoadingOverlay::dismissShown();
        if (self) {
            // The reply becomes the working copy. After a first save it brings the id, so saving
            // again updates that activity instead of sending a record without one.
            m_activity = *saved;
            m_previewUrl = saved->coverUrl;
        }
    }
    if (self)
        setSaving(false);
    // The record is returned even when this object is gone; the caller checks its own lifetime.
    co_return saved;
}

QCoro::Task<std::optional<RecruitActivitySummary>> RecruitActivityEditorLogic::publish(RecruitActivityForm form)
{
    // A failed check or request was already reported by save(), so this just stops.
    const std::optional<RecruitActivity> saved = co_await save(std::move(form));
    if (!saved)
        co_return std::nullopt;
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("生成小程序码..."));
    try {
        // If this call fails, the save before it still stands and the working copy already holds
        // the saved record.
        RecruitActivitySummary summary = co_await RecruitApiService::instance().publishActivity(saved->id);
        LoadingOverlay::dismissShown();
        co_return summary;
    } catch (...) {
        recruitEditorShowError(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> RecruitActivityEditorLogic::pickCover()
{
    QPointer<RecruitActivityEditorLogic> self(this);
    MediaPicker::Request request;
    request.kind = MediaPicker::Kind::image;
    request.maxWidth = recruitCoverMaxWidth;
    request.quality = recruitCoverQuality;
    MediaPicker::Result picked = co_await MediaPicker::current().pick(request);
    // Cancelling is silent; other outcomes without a picture show the picker's refusal text.
    if (picked.status == MediaPicker::Status::cancelled)
        co_return;
    if (picked.status != MediaPicker::Status::picked) {
        RecruitToast::error(MediaPicker::refusalText(picked, request));
        co_return;
    }
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("上传封面中..."));
    QJsonObject reply;
    try {
        // Only the last suffix is replaced: "a.b.png" is sent as "a.b.jpg".
        const QString name = QFileInfo(picked.filePath).completeBaseName() + QStringLiteral(".jpg");
        reply = co_await RecruitApiService::instance().uploadCover(std::move(picked.bytes), name);
    } catch (...) {
        recruitEditorShowError(std::current_exception());
        co_return;
    }
    LoadingOverlay::dismissShown();
    // No member is touched before this point, because the object may have gone during the picking
    // or the upload.
    if (!self)
        co_return;
    m_activity.coverType = 1;
    m_activity.coverUrl = reply.value(u"coverUrl").toString();
    const QString preview = reply.value(u"previewUrl").toString();
    // The reply may carry a separate address for display; without one the stored address is shown.
    m_previewUrl = preview.isEmpty() ? m_activity.coverUrl : preview;
    Q_EMIT changed();
}

QString RecruitActivityEditorLogic::amountText(const std::optional<double> &amount)
{
    if (!amount)
        return {};
    // The 'f' format keeps large amounts free of an exponent, and the shortest form adds no
    // digits: 99.5 stays "99.5", while 99 gives "99" and gets ".0" below.
    QString text = QString::number(*amount, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString RecruitActivityEditorLogic::moneyPrefix(const QString &text)
{
    // Each part may be empty, so the pattern matches any text: "12.345" gives "12.34", "123456789"
    // gives "12345678" and "abc" gives an empty text.
    static const QRegularExpression form(QStringLiteral("^\\d{0,8}(\\.\\d{0,2})?"));
    return form.match(text).captured(0);
}

QString RecruitActivityEditorLogic::digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

QStringList RecruitActivityEditorLogic::splitSelectedValues(const QString &text)
{
    QStringList values;
    for (const QString &piece : text.split(u'、')) {
        const QString value = piece.trimmed();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

QStringList RecruitActivityEditorLogic::highlightItems(const QString &highlights)
{
    QStringList items = RecruitActivityPosterPage::highlightLines(highlights).mid(0, recruitEditorMaxHighlights);
    // One blank row remains, so there is a line to type into.
    if (items.isEmpty())
        items << QString();
    return items;
}

QString RecruitActivityEditorLogic::joinHighlights(const QStringList &items)
{
    QStringList lines;
    for (const QString &item : items)
        if (!item.trimmed().isEmpty())
            lines << item.trimmed();
    return lines.join(u'\n');
}
