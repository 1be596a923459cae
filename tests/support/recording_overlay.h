#pragma once

#include "core/service/loading_overlay.h"
#include "test_env.h"

#include <QStringList>
#include <QTest>

// What a screen or service showed of the loading overlay, in order ("loading:…", "dismiss",
// "error:…", "success:…", "toast:…"). Like the window's overlay, a toast ends the loading; a
// test that leaves it open fails, since the real window would stay locked.
class RecordingOverlay : public LoadingOverlay {
public:
    ~RecordingOverlay() override
    {
        if (m_loading && !mayStayLoading)
            QTest::qFail(qPrintable(QStringLiteral("the loading overlay was left open: ") + m_loadingText),
                         __FILE__, __LINE__);
    }

    void showLoading(const QString &text) override
    {
        events << QStringLiteral("loading:") + text;
        if (!m_loading)
            ++m_ticket;
        m_loading = true;
        m_loadingText = text;
    }
    void dismiss() override
    {
        events << QStringLiteral("dismiss");
        m_loading = false;
    }
    void showError(const QString &text) override { toast(QStringLiteral("error:") + text); }
    void showSuccess(const QString &text) override { toast(QStringLiteral("success:") + text); }
    void showToast(const QString &text) override { toast(QStringLiteral("toast:") + text); }
    // Recorded as "toast:…|action"; the last action is kept for the test to run.
    void showToastWithAction(const QString &text, const QString &action, std::function<void()> onAction) override
    {
        toast(QStringLiteral("toast:") + text + u'|' + action);
        lastAction = std::move(onAction);
    }
    quint64 loadingTicket() const override { return m_ticket; }

    bool isLoading() const override { return m_loading; }
    // A fixture's last step before it takes the service down: a request still running at a
    // test's end may still end its loading.
    void waitUntilLoadingEnds() const { (void)QTest::qWaitFor([this] { return !m_loading; }, TestEnv::stateWaitMs); }
    QStringList errors() const { return withPrefix(QStringLiteral("error:")); }
    int loadings() const { return int(withPrefix(QStringLiteral("loading:")).size()); }

    QStringList events;
    std::function<void()> lastAction;
    // For a test that ends while a request is still running on purpose.
    bool mayStayLoading = false;

private:
    void toast(const QString &event)
    {
        events << event;
        m_loading = false;
    }
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList found;
        for (const QString &event : events)
            if (event.startsWith(prefix))
                found << event.mid(prefix.size());
        return found;
    }

    bool m_loading = false;
    quint64 m_ticket = 0;
    QString m_loadingText;
};
