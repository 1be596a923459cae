#pragma once

#include "core/service/app_dialog_request.h"

#include <QWidget>

// The round badge on top of a dialog naming its kind: information, warning or deletion.
class DialogBadge : public QWidget {
    Q_OBJECT
public:
    DialogBadge(AppDialogType type, QWidget *parent, int size = 48);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppDialogType m_type;
};
