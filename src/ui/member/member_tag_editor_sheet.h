#pragma once

#include "core/bean/member/member_tag.h"
#include "ui/member/member_tag_manager_logic.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The bottom sheet that names a tag (at most 8 characters) and picks its colour; it closes
// with the trimmed name and the key, or nothing when dismissed.
class MemberTagEditorSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLabelLength = 8;

    explicit MemberTagEditorSheet(const std::optional<MemberTag> &tag, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<MemberTagEditResult>> show(QWidget *context, std::optional<MemberTag> tag);

    QSize sizeHint() const override;

Q_SIGNALS:
    void saved(const QString &label, const QString &colorKey);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onEdited(const QString &text);
    void refresh();

    QLineEdit *m_name;
    QLabel *m_preview;
    QPushButton *m_save;
    QList<QWidget *> m_swatches;
    QString m_colorKey;
    QString m_lastText;
};
