#pragma once

#include "core/service/loading_overlay.h"

#include <QStringList>

// What a screen or service showed of the loading overlay, in order ("loading:…", "dismiss",
// "error:…", "success:…", "toast:…").
class RecordingOverlay : public LoadingOverlay {
public:
    void showLoading(const QString &text) override { events << QStringLiteral("loading:") + text; }
    void dismiss() override { events << QStringLiteral("dismiss"); }
    void showError(const QString &text) override { events << QStringLiteral("error:") + text; }
    void showSuccess(const QString &text) override { events << QStringLiteral("success:") + text; }
    void showToast(const QString &text) override { events << QStringLiteral("toast:") + text; }

    QStringList errors() const { return withPrefix(QStringLiteral("error:")); }
    int loadings() const { return int(withPrefix(QStringLiteral("loading:")).size()); }

    QStringList events;

private:
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList found;
        for (const QString &event : events)
            if (event.startsWith(prefix))
                found << event.mid(prefix.size());
        return found;
    }
};
