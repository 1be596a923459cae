/*
 * Fills each slot at once, with a real page only at the starting index, so tab and stack indexes
 * agree throughout.
 */
#include "ui/home/home_tab_stack.h"

HomeTabStack::HomeTabStack(int count, int shownIndex, Builder builder, QWidget *parent)
    : QStackedWidget(parent)
    , m_builder(std::move(builder))
    , m_built(count, false)
{
    setObjectName(QStringLiteral("homeTabStack"));
    for (int index = 0; index < count; ++index)
        addWidget(index == shownIndex ? m_builder(index, this) : new QWidget(this));
    if (shownIndex >= 0 && shownIndex < count)
        m_built[shownIndex] = true;
    setCurrentIndex(shownIndex);
}

void HomeTabStack::setShownIndex(int index)
{
    ensureBuilt(index);
    setCurrentIndex(index);
}

QWidget *HomeTabStack::page(int index)
{
    ensureBuilt(index);
    return widget(index);
}

void HomeTabStack::ensureBuilt(int index)
{
    if (index < 0 || index >= m_built.size() || m_built.at(index))
        return;
    // Marked before the builder runs, so a nested request for this page does not build it twice.
    m_built[index] = true;
    QWidget *standIn = widget(index);
    insertWidget(index, m_builder(index, this));
    removeWidget(standIn);
    delete standIn;
}
#include "moc_home_tab_stack.cpp"
