#pragma once

#include "ui/ai_schedule/ai_schedule_glyph.h"
#include "ui/widgets/hover_button.h"

#include <QColor>
#include <QDateTime>
#include <QPushButton>
#include <QStringList>
#include <optional>

class QLabel;
class Spinner;

// Pieces the assistant's cards and sheets share.
namespace AiScheduleCardParts {
// A start as "yMMMd" and the 24-hour "Hm" in the text locale; "-" when absent.
QString startText(const std::optional<QDateTime> &time);

// A label of fixed width and its value ("-" when blank), with a badge telling where the value
// came from when source is given. Named name; its parts "aiInfoLabel", "aiInfoValue" and
// "aiSourceBadge".
QWidget *infoRow(const QString &name, const QString &label, const QString &value,
                 const std::optional<QString> &source, QWidget *parent);
// "用户指定" for USER, "沿用历史" for HISTORY, "系统默认" for anything else.
QString sourceText(const QString &source);

enum class MessageTone { danger, warn };
// A tinted box: an icon and a title in the tone's colour over one "• " line per text.
QWidget *messageGroup(const QString &name, const QString &title, const QStringList &lines,
                      MessageTone tone, QWidget *parent);

// A frameless button in the primary ink with an icon before its text.
QPushButton *textButton(AiScheduleGlyph::Shape shape, const QString &text, const QString &name,
                        QWidget *parent);
// Server text on one or more lines, never read as markup.
QLabel *plainLabel(const QString &text, QWidget *parent);

// Runs a card's callback, if set, from a copy: the card may be replaced while it runs.
template <class F, class... Args>
void call(const F &callback, const Args &...args)
{
    if (!callback)
        return;
    const F copy = callback;
    copy(args...);
}
} // namespace AiScheduleCardParts

// A filled button that can show a small ring for work in progress: before its text, or alone
// when the text is empty. It keeps its fill while busy, though disabled.
class AiBusyButton : public QPushButton {
    Q_OBJECT
public:
    AiBusyButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setGlyph(std::optional<AiScheduleGlyph::Shape> shape);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeRing();
    void restyle();

    Spinner *m_ring;
    bool m_busy = false;
    std::optional<AiScheduleGlyph::Shape> m_glyph;
};

// A student offered to pick: a pill with the name, and a person icon when asked for.
class AiCandidateChip : public HoverButton {
    Q_OBJECT
public:
    AiCandidateChip(const QString &label, bool withIcon, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString elidedLabel() const;

    bool m_withIcon;
};
