#pragma once

// The hours and payment screens over the loopback service: a signed-in device, the students'
// figures and payment records, a recording overlay, and a window of pages.
#include "../lesson_detail/lesson_detail_fixture.h"
#include "core/app/flavor.h"
#include "core/bean/member/member.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

struct LessonHoursFixture : LessonDetailFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;

    LessonHoursFixture()
    {
        window->resize(960, 640);
        navigator = navigatorIn(*window);
        window->show();
    }
    ~LessonHoursFixture()
    {
        window.reset();
        // A page closed with its window answers its opener one turn later.
        QCoreApplication::processEvents();
    }

    // The student as an opener holds it, after the service knows it.
    SharedMember student(const QString &id, const QString &name, double total, double process)
    {
        members->addStudent({id, name, 0xFF3D4FB5, total, process});
        auto member = std::make_shared<Member>(name);
        member->id = id;
        member->color = QColor::fromRgba(0xFF3D4FB5);
        member->total = total;
        member->process = process;
        return member;
    }
    FakeMemberApi::Payment payment(const QString &memberId, std::optional<double> hours, std::optional<double> price,
                                   const QString &remark = {})
    {
        return {0, memberId, QStringLiteral("2024-05-15 10:00:00"), hours, price, remark};
    }
};

namespace LessonHoursUi {
template <class T>
T *child(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// What the build's flavour writes for a unit price, an amount in the dialog and a currency.
inline QString unitPrice(const QString &price)
{
    return Flavor::isGlobal() ? QStringLiteral("Unit price US$") + price + QStringLiteral("/hour")
                              : QStringLiteral("单价 ") + price + QStringLiteral(" 元/课时");
}
inline QString dialogAmount(const QString &amount)
{
    return Flavor::isGlobal() ? QStringLiteral("US$") + amount : amount + QStringLiteral(" 元");
}
inline QString money(const QString &signedAmount)
{
    return signedAmount.left(1) + (Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥")) + signedAmount.mid(1);
}

inline QString text(QWidget *root, const QString &name)
{
    if (auto *label = child<QLabel>(root, name))
        return label->text();
    if (auto *button = child<QPushButton>(root, name))
        return button->text();
    return QStringLiteral("<absent>");
}
} // namespace LessonHoursUi
