#pragma once

#include "ui/widgets/tap_area.h"

// The entry to the recruiting tool: a gradient card with its icon, title, line and "进入".
class MineRecruitCard : public TapArea {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("招生工具");
    static inline const QString line = QStringLiteral("创建活动 · 分享海报 · 跟进线索");
    static inline const QString enter = QStringLiteral("进入");

    explicit MineRecruitCard(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea(int width) const;
};
