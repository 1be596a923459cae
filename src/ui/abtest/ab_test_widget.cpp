/*
 * Stacks one child per variant plus the fallback and shows one at a time. The constructor fills
 * the stack and then calls rebuild(), which asks AbTestService for the variant, so an exposure can
 * be queued as soon as the widget is made.
 */
#include "ui/abtest/ab_test_widget.h"

#include "core/service/ab_test_service.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

AbTestWidget::AbTestWidget(QString experimentKey, QHash<QString, QWidget *> children,
                           QWidget *fallback, bool reportsExposure, QWidget *parent)
    : QWidget(parent)
    , m_key(std::move(experimentKey))
    , m_children(std::move(children))
    , m_fallback(fallback ? fallback : new QWidget)
    , m_exposureReported(!reportsExposure)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Adding a child to the layout makes this widget its parent, which is how ownership passes.
    for (QWidget *child : std::as_const(m_children))
        m_stack->addWidget(child);
    m_stack->addWidget(m_fallback);
    rebuild();
}

QWidget *AbTestWidget::currentChild() const
{
    return m_stack->currentWidget();
}

void AbTestWidget::rebuild()
{
    AbTestService *service = AbTestService::to();
    const QString variant = service ? service->getVariant(m_key) : AbTestService::control;
    if (!m_exposureReported) {
        // Set before the timer fires, so a second rebuild() in between queues no second report.
        m_exposureReported = true;
        // After the frame that shows the variant has been drawn.
        QTimer::singleShot(0, this, [this] {
            if (AbTestService *registered = AbTestService::to())
                registered->trackExposure(m_key);
        });
    }
    // A variant with no registered child, control included, shows the fallback.
    m_stack->setCurrentWidget(m_children.value(variant, m_fallback));
}
#include "moc_ab_test_widget.cpp"
