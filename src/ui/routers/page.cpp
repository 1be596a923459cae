#include "ui/routers/page.h"

Page::Page(QWidget *parent)
    : QWidget(parent)
{
}

Page::~Page()
{
    m_destroying = true;
    close();
}

void Page::close(const QVariant &result)
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed(result);
}
#include "moc_page.cpp"
