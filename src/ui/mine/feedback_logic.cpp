/*
 * Keeps the feedback form's choices and sends them. submitFeedback checks the fields in order,
 * stops with a message at the first one that fails, runs the send through PageRequest and asks the
 * page to close on success. The service's answer comes back through a shared flag, and
 * m_submitting lets one submission run at a time.
 */
#include "ui/mine/feedback_logic.h"

#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/feedback_service.h"
#include "core/service/loading_overlay.h"

#include <QPointer>

namespace {
void feedbackToast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

// If submit throws, the flag keeps its initial false, so submitFeedback treats an error like a
// refusal.
QCoro::Task<void> feedbackSend(QString types, QString contact, QString message, std::shared_ptr<bool> accepted)
{
    *accepted = co_await FeedbackService::submit(std::move(types), std::move(contact), std::move(message));
}
} // namespace

FeedbackLogic::FeedbackLogic(QObject *parent)
    : QObject(parent)
{
    const auto texts = L();
    m_tags = {texts->feedbackTagSuggestion(), texts->feedbackTagUI(), texts->feedbackTagOperation(),
              texts->feedbackTagBug(), texts->feedbackTagOther()};
}

void FeedbackLogic::toggleTag(const QString &tag)
{
    if (m_selectedTags.removeOne(tag)) {
        Q_EMIT selectedTagsChanged();
        return;
    }
    // Only a type not yet chosen gets here, so a fourth is ignored without a signal while removal
    // still works at the limit.
    if (m_selectedTags.size() >= maxTags)
        return;
    m_selectedTags.append(tag);
    Q_EMIT selectedTagsChanged();
}

QCoro::Task<void> FeedbackLogic::submitFeedback()
{
    if (m_submitting)
        co_return;
    const auto texts = L();
    const QString message = m_contentText.trimmed();
    const QString contact = m_contactText.trimmed();
    if (m_selectedTags.isEmpty()) {
        feedbackToast(texts->feedbackSelectTypeToast());
        co_return;
    }
    if (message.isEmpty()) {
        feedbackToast(texts->feedbackInputContentToast());
        co_return;
    }
    // The trimmed text counts: nine letters with spaces around them are refused, ten pass.
    if (message.size() < minContentLength) {
        feedbackToast(texts->feedbackContentMinToast());
        co_return;
    }
    if (contact.isEmpty()) {
        feedbackToast(texts->feedbackContactToast());
        co_return;
    }
    // The object may be destroyed during the request. After the await, members are reached only
    // through self; the messages need just locals, so they appear even then.
    QPointer<FeedbackLogic> self(this);
    m_submitting = true;
    auto accepted = std::make_shared<bool>(false);
    const QString types = m_selectedTags.join(QLatin1Char(','));
    PageRequest::Action action = [types, contact, message, accepted] {
        return feedbackSend(types, contact, message, accepted);
    };
    co_await PageRequest::request(std::move(action));
    // Released after a refusal too, so the form can be sent again.
    if (self)
        self->m_submitting = false;
    auto *overlay = LoadingOverlay::find();
    if (!*accepted) {
        // Replaces whatever the request showed: the tutor is told the feedback did not arrive.
        if (overlay)
            overlay->showError(texts->feedbackSubmitFailed());
        co_return;
    }
    if (overlay)
        overlay->showSuccess(texts->feedbackSubmitSuccess());
    if (self)
        Q_EMIT self->closeRequested();
}
#include "moc_feedback_logic.cpp"
