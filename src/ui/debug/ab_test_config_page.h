#pragma once

#include "core/ad/ad_platform_type.h"
#include "ui/routers/page.h"

#include <optional>

class AbTestConfigLogic;
class DebugSnackBar;
class QFrame;
class QScrollArea;
class QVBoxLayout;

// The hidden page where testers pin A/B variants and force an ad platform. Its texts are
// fixed, not translated.
class AbTestConfigPage : public Page {
    Q_OBJECT
public:
    explicit AbTestConfigPage(QWidget *parent = nullptr);

    AbTestConfigLogic *logic() const { return m_logic; }
    DebugSnackBar *snackBar() const { return m_snack; }

private:
    // Cards are made anew on every redraw, so they show the service's state of the moment.
    void redraw();
    QFrame *forcedPlatformCard();
    QFrame *experimentCard(const QString &key, const QString &title, const QStringList &variants);
    QFrame *payloadCard(const QString &key, const QString &title, const QString &description);
    QWidget *platformChip(const QString &label, std::optional<AdPlatformType> platform);

    AbTestConfigLogic *m_logic;
    QScrollArea *m_scroll;
    DebugSnackBar *m_snack;
};
