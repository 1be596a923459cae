#pragma once

#include "core/bean/recruit/recruit_activity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <optional>

class Clock;

// The editor's text fields as typed; they become the record only when it is built.
struct RecruitActivityForm {
    QString title;
    QString category;
    QString audience;
    QString intro;
    QString highlights;
    QString activityPrice;
    QString originalPrice;
    QString priceNote;
    QString schedule;
    QString address;
    QString quota;
};

// The activity editor's state: a private working copy of the activity, the cover preview's
// address and the save in flight; builds, checks and sends the record the form describes.
class RecruitActivityEditorLogic : public QObject {
    Q_OBJECT
public:
    RecruitActivityEditorLogic(const std::optional<RecruitActivity> &input, const Clock &clock,
                               QObject *parent = nullptr);

    const RecruitActivity &activity() const { return m_activity; }
    QString previewUrl() const { return m_previewUrl; }
    bool isSaving() const { return m_saving; }
    QString pageTitle() const;
    QString publishText() const;

    // The fields as the working record fills them at the start.
    RecruitActivityForm initialForm() const;
    RecruitActivity fromForm(const RecruitActivityForm &form) const;
    // What the cover preview draws: an uploaded cover shows the preview address.
    RecruitActivity previewOf(const RecruitActivityForm &form) const;
    // The first rule the form breaks, as its message.
    std::optional<QString> validate(const RecruitActivityForm &form) const;

    void setPriceType(qint64 type);
    void setClassMode(qint64 mode);
    void chooseTemplate(const QString &id);
    void setDeadline(std::optional<QDateTime> deadline);

    // Where the deadline pickers start, as of now.
    struct DeadlineRange {
        QDateTime start;   // the stored deadline, or a week from now
        QDateTime initial; // what the date picker shows first, within [first, last]
        QDateTime first;
        QDateTime last;
    };
    DeadlineRange deadlineRange() const;

    // Checks, then saves; the saved record, or nothing (a toast or an error said why).
    QCoro::Task<std::optional<RecruitActivity>> save(RecruitActivityForm form);
    // Saves, then publishes the saved activity.
    QCoro::Task<std::optional<RecruitActivitySummary>> publish(RecruitActivityForm form);
    // Picks a picture and uploads it as the cover.
    QCoro::Task<void> pickCover();

    // "99.0", "99.5"; empty for no amount.
    static QString amountText(const std::optional<double> &amount);
    // The leading part of text that is up to 8 digits, then maybe a point and up to 2 digits.
    static QString moneyPrefix(const QString &text);
    static QString digitsOnly(const QString &text);
    // A text of values joined by "、", split, trimmed, without empty values.
    static QStringList splitSelectedValues(const QString &text);
    // The editable highlight lines of a record's highlights: at most 5, at least one.
    static QStringList highlightItems(const QString &highlights);
    // The items' texts trimmed, blank ones left out, one a line.
    static QString joinHighlights(const QStringList &items);

Q_SIGNALS:
    void changed();

private:
    void setSaving(bool saving);

    const Clock &m_clock;
    RecruitActivity m_activity;
    QString m_previewUrl;
    bool m_saving = false;
};
