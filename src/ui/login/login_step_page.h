#pragma once

#include "ui/routers/page.h"

class QVBoxLayout;

// The frame of the number and code steps: a bar whose back arrow closes the page with no
// result, a title and a muted line, and a centred column for the rest.
class LoginStepPage : public Page {
    Q_OBJECT
public:
    LoginStepPage(const QString &name, const QString &title, const QString &subtitle,
                  QWidget *parent = nullptr);

protected:
    // Where the step adds its widgets, below the muted line.
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};
