#include "ui/lesson/add_lesson/student_picker.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/next_answer_seam.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/check_row_delegate.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/tap_list.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {
const QString studentPickerMembersPath = QStringLiteral("member/getMembersV2");

NextAnswerSeam<QList<Member>, StudentPicker::Request> &studentPickerSeam()
{
    static NextAnswerSeam<QList<Member>, StudentPicker::Request> instance;
    return instance;
}

QStringList idsOf(const QList<Member> &members)
{
    QStringList ids;
    for (const Member &member : members)
        ids << member.id.value_or(QString());
    return ids;
}

// The list only needs a name, an id and a colour; a student without a readable colour
// keeps the default one.
std::optional<Member> readMember(const QJsonValue &value)
{
    const QJsonObject json = value.toObject();
    const std::optional<QString> name = JsonRead::toText(json.value(u"name"));
    if (!name)
        return std::nullopt;
    Member member(*name);
    if (const std::optional<QString> id = JsonRead::toText(json.value(u"id")); id && !id->isEmpty())
        member.id = id;
    if (const std::optional<qint64> color = JsonRead::toInt(json.value(u"color")))
        member.color = QColor::fromRgba(QRgb(*color));
    return member;
}
} // namespace

namespace StudentPicker {

QCoro::Task<bool> signInFirst()
{
    const StorageService *storage = locate<StorageService>();
    if (storage && !storage->getString(FramePrefs::userToken).isEmpty())
        co_return true;
    UserStateService *users = locate<UserStateService>();
    if (!users)
        co_return false;
    const bool signedIn = co_await users->login();
    co_return signedIn;
}

QCoro::Task<std::optional<QList<Member>>> pick(QWidget *context, Mode mode,
                                               QList<Member> preselected)
{
    if (studentPickerSeam().hasAnswer())
        co_return studentPickerSeam().take(Request{mode, idsOf(preselected)});
    auto *card = new StudentPickerSheet(mode, preselected);
    auto *sheet = new ModalSheet(context, card);
    QObject::connect(card, &StudentPickerSheet::cancelled, sheet, &ModalSheet::dismiss);
    QObject::connect(card, &StudentPickerSheet::picked, sheet, [sheet](const QList<Member> &members) {
        sheet->finish(QVariant::fromValue(members));
    });
    card->load();
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->value<QList<Member>>();
}

void setNextAnswerForTesting(std::optional<QList<Member>> answer)
{
    studentPickerSeam().push(std::move(answer));
}

QList<Request> shownForTesting()
{
    return studentPickerSeam().shown();
}

void resetForTesting()
{
    studentPickerSeam().reset();
}

} // namespace StudentPicker

StudentPickerSheet::StudentPickerSheet(StudentPicker::Mode mode, const QList<Member> &preselected,
                                       QWidget *parent)
    : DialogCard(QStringLiteral("studentPicker"), 420, parent)
    , m_mode(mode)
    , m_lockedIds(idsOf(preselected))
    , m_states(new QStackedWidget(this))
    , m_list(new TapList(this))
    , m_message(new QLabel(this))
    , m_retry(new QPushButton(L()->noteMediaRetry(), this))
    , m_done(new QPushButton(L()->commonDone(), this))
{
    const auto t = L();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(mode == StudentPicker::Mode::one ? t->lessonSelectMember()
                                                              : t->lessonStudentsHeader(), this);
    title->setObjectName(QStringLiteral("studentPickerTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle, TextTone::primary);
    column->addWidget(title);

    m_list->setObjectName(QStringLiteral("studentPickerList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new CheckRowDelegate(m_list));
    AppTypography::setRole(m_list, TextRole::body, TextTone::primary);
    auto *spinnerBox = new QWidget(this);
    auto *spinnerRow = new QVBoxLayout(spinnerBox);
    spinnerRow->addWidget(new Spinner(32, 4, spinnerBox), 0, Qt::AlignCenter);
    auto *messageBox = new QWidget(this);
    auto *messageColumn = new QVBoxLayout(messageBox);
    m_message->setObjectName(QStringLiteral("studentPickerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    AppTypography::setRole(m_message, TextRole::body, TextTone::sub);
    m_retry->setObjectName(QStringLiteral("studentPickerRetry"));
    AppTheme::setLook(m_retry, Look::textButton);
    messageColumn->addStretch(1);
    messageColumn->addWidget(m_message);
    messageColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    messageColumn->addStretch(1);
    m_states->addWidget(spinnerBox);
    m_states->addWidget(m_list);
    m_states->addWidget(messageBox);
    m_states->setFixedHeight(320);
    column->addWidget(m_states);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(t->actionCancel(), this);
    cancel->setObjectName(QStringLiteral("studentPickerCancel"));
    AppTheme::setLook(cancel, Look::subtleTextButton);
    m_done->setObjectName(QStringLiteral("studentPickerDone"));
    AppTheme::setLook(m_done, Look::primaryButton);
    m_done->setVisible(mode == StudentPicker::Mode::several);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &StudentPickerSheet::cancelled);
    connect(m_done, &QPushButton::clicked, this, &StudentPickerSheet::finish);
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    connect(m_list, &TapList::rowActivated, this, [this](int row) {
        if (m_mode == StudentPicker::Mode::one) {
            Q_EMIT picked({m_members.at(row)});
            return;
        }
        // The whole row ticks, not only its box; locked rows are disabled.
        QListWidgetItem *item = m_list->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

QCoro::Task<void> StudentPickerSheet::load()
{
    QPointer<StudentPickerSheet> self(this);
    m_states->setCurrentIndex(0);
    std::optional<QJsonArray> list;
    bool failed = false;
    try {
        QString path = studentPickerMembersPath;
        RequestClient::PostOptions options;
        list = co_await RequestClient::instance().post<QJsonArray>(std::move(path), std::move(options));
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        showMessage(L()->commonLoadFailed(), true);
        co_return;
    }
    QList<Member> members;
    for (const QJsonValue &value : list.value_or(QJsonArray()))
        if (std::optional<Member> member = readMember(value))
            members << *member;
    showMembers(members);
}

void StudentPickerSheet::showMembers(const QList<Member> &members)
{
    m_members = members;
    m_list->clear();
    if (members.isEmpty()) {
        showMessage(L()->memberEmpty(), false);
        return;
    }
    for (const Member &member : members) {
        auto *item = new QListWidgetItem(member.name, m_list);
        item->setSizeHint(QSize(0, 44));
        if (m_mode == StudentPicker::Mode::several) {
            const bool locked = member.id && m_lockedIds.contains(*member.id);
            item->setCheckState(locked ? Qt::Checked : Qt::Unchecked);
            item->setFlags(locked ? Qt::NoItemFlags : Qt::ItemIsEnabled);
        }
    }
    m_states->setCurrentIndex(1);
}

void StudentPickerSheet::showMessage(const QString &text, bool retry)
{
    m_message->setText(text);
    m_retry->setVisible(retry);
    m_states->setCurrentIndex(2);
}

void StudentPickerSheet::finish()
{
    QList<Member> ticked;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            ticked << m_members.at(row);
    Q_EMIT picked(ticked);
}
#include "moc_student_picker.cpp"
