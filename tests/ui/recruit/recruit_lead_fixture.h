/*
 * Puts the lead list page over the recruiting fixture and gives tests short ways to seed leads,
 * open the page and read back what it shows. Leads added before open() are there for its first
 * load, and open() waits until that load is over. The readers look widgets up by object name in
 * the live page, so they need open() to have run. The fixture watches the page through a QPointer
 * only and takes part in the order in which everything is torn down.
 */
#pragma once

// The lead list over the recruiting fixture, with the student store a conversion names.
#include "core/http/unsettled_writes.h"
#include "core/service/recruit_api_service.h"
#include "fake_member_api.h"
#include "recruit_fixture.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_list_page.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

struct RecruitLeadFixture {
    // Declared before the student store, which is built from this fixture's service and device
    // side.
    std::unique_ptr<RecruitFixture> fx;
    std::unique_ptr<FakeMemberApi> members;
    QPointer<RecruitLeadListPage> page;

    explicit RecruitLeadFixture(QSize size = QSize(1000, 760))
        : fx(std::make_unique<RecruitFixture>(size))
        , members(std::make_unique<FakeMemberApi>(*fx->f->service, *fx->f->api))
    {
        fx->recruit->setMembers(members.get());
        // A fresh start: the ids begin again, so a write an earlier test left unconfirmed would
        // name this test's leads.
        UnsettledWrites::instance().resetForTesting();
    }
    ~RecruitLeadFixture()
    {
        // The window goes first, while the service and the fakes its pages work with still exist.
        fx->window.reset();
        // The recruiting fake was given a plain pointer to the store, so the pointer is taken back
        // before either is destroyed.
        fx->recruit->setMembers(nullptr);
        fx.reset();
        members.reset();
    }

    QString addLead(const QString &name, int status, const QJsonObject &extra = {})
    {
        QJsonObject lead{{QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
        // Inserted after the two named values, so extra wins: a "status" in it replaces the
        // argument.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            lead.insert(it.key(), it.value());
        return fx->recruit->addLead(lead);
    }
    void open(const QString &activityId = {}, const QString &title = {})
    {
        page = new RecruitLeadListPage(activityId, title);
        fx->navigator->pushPage(page);
        QTRY_VERIFY(!page->logic()->isLoading());
    }
    int leadLoads() const { return fx->f->service->countOf(RecruitApiService::leadListPath); }
    QStringList events() const { return fx->f->overlay->events; }

    QList<RecruitLeadCard *> cards() const { return page->findChildren<RecruitLeadCard *>(); }
    RecruitLeadCard *cardOf(const QString &name) const
    {
        for (RecruitLeadCard *card : cards())
            if (card->lead().name == name)
                return card;
        return nullptr;
    }
    QStringList names() const
    {
        QStringList shown;
        for (RecruitLeadCard *card : cards())
            shown << card->lead().name;
        return shown;
    }
    template <class T = QWidget>
    T *in(QWidget *parent, const char *name) const
    {
        // A null parent gives null, so lookups can be nested without a check between them.
        return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QString textIn(QWidget *parent, const char *name) const
    {
        auto *label = in<QLabel>(parent, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString chip(const QString &key) const
    {
        auto *button = page->findChild<QPushButton *>(QStringLiteral("recruitLeadFilter_") + key);
        return button ? button->text() : QStringLiteral("<none>");
    }
    QString subtitle() const { return textIn(page, "appBarSubtitle"); }
    // The list's scroll area, not the chips' above it.
    QScrollArea *listScroll() const
    {
        QScrollArea *scroll = nullptr;
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (area->objectName() != QStringLiteral("recruitLeadsChipScroll"))
                scroll = area;
        return scroll;
    }
    ModalSheet *sheet() const { return fx->sheet(); }
};
