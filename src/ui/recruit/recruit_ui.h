#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "ui/theme/app_typography.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class ModalSheet;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// A built-in activity cover: a gradient of two colours and a line picture.
struct RecruitCoverTemplate {
    QString id;
    QString label;
    QColor first;
    QColor second;
    QString icon; // a resource path
};

// The pieces every recruiting screen shares, in fixed simplified Chinese.
namespace RecruitUi {
// Windows at least this wide show the recruiting screens' wide layouts.
constexpr qreal wideLayoutWidth = 900;

// The eight templates, in the order the activity editor offers them.
const QList<RecruitCoverTemplate> &coverTemplates();

QLabel *label(const QString &text, TextRole role, TextTone tone);
// A 40 square icon button for an app bar; the tip is its tooltip and, without an
// accessibleName, its accessible name.
QPushButton *barAction(const QString &name, const QString &icon, const QString &tip,
                       const QString &accessibleName = {}, QWidget *parent = nullptr);
// The icon of an empty or error state on a tinted 72 circle.
QLabel *statePicture(const QString &icon, qreal devicePixelRatio);
// A list page's floating add button, named; text is its tooltip and accessible name.
QPushButton *floatingButton(const QString &name, const QString &text, QWidget *page);
// The floating add button in its page's bottom-right corner: a round icon on narrow windows,
// the icon and wideText on wide ones. The strip it stands in is kept out of list, the page's
// body, so it never covers a card's buttons wherever the list is scrolled.
void placeFloatingButton(QPushButton *button, const QString &wideText, bool wide, QWidget *list);
// One row (named rowName) of perRow cards side by side; card(i) makes the i-th, or gives
// nothing past the list's end, where an empty place keeps the others' share.
QWidget *cardRow(int perRow, const std::function<QWidget *(int)> &card, const QString &rowName = {},
                 Qt::Alignment cardAlignment = {});
// Makes a long list's cards as they scroll into view: rows (named rowName) of perRow cards in
// rows, an odd last card keeping its share, until a screen's height beyond what shows in
// scroll is made or more() says none are left. next() makes the next card.
void fillCardRows(QWidget *content, QScrollArea *scroll, QVBoxLayout *rows, int perRow,
                  const std::function<bool()> &more, const std::function<QWidget *()> &next,
                  const QString &rowName = {}, Qt::Alignment cardAlignment = {});
} // namespace RecruitUi

// The template of that exact identifier, else the "default" one.
const RecruitCoverTemplate &recruitTemplateOf(const QString &id);
// "¥99", "¥99.50", the consultation note or "到店咨询", or "免费".
QString recruitPriceText(const RecruitActivity &activity);
// "2026-03-05", or with the time "2026-03-05 09:05"; empty for no date.
QString recruitDateText(const std::optional<QDateTime> &date, bool withTime = false);
// Whether the window of a widget is wide enough for the wide layouts.
bool recruitUseWideLayout(const QWidget *context);
bool recruitIsWideWidth(qreal logicalWidth);

// How a recruiting sheet shows: a centred card of desktopWidth on wide windows, at most
// desktopMaxHeight high and 32 from the window's edges (at least 320); a sheet anchored to
// the bottom on narrow ones.
struct RecruitModalOptions {
    int desktopMaxHeight = 620;
    int desktopWidth = 420;
    QColor mobileBackground = Qt::transparent;
    // The radius of the bottom sheet's top corners; square without one.
    std::optional<qreal> mobileTopRadius;
    // The card takes exactly its height limit rather than at most it.
    bool desktopExpand = false;
    // A form: it opens on its first field and asks before typed text is thrown away.
    bool guardsTypedInput = false;
};
// The height limit of the centred card in a window of that height.
int recruitModalHeightLimit(int windowHeight, int desktopMaxHeight);

// Shows the content the builder makes for the sheet (which it closes with ModalSheet::finish)
// and completes with the value it was closed with, or nothing when dismissed.
QCoro::Task<std::optional<QVariant>> showRecruitAdaptiveModal(
    QWidget *context, std::function<QWidget *(ModalSheet *sheet)> builder, RecruitModalOptions options);
