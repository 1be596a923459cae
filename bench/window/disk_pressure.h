#pragma once

// window_disk_pressure: the tabs in turn, a student's page, two renewals, the answer of the
// second lost, and a start until its week is painted, in the real window while a writer beside the app fills the disk of its data folder
// (big blocks, each flushed to disk, to a file in that folder, deleted after). The figure is the longest slice against 100 ms: a disk
// that answers in seconds must not hold the window.
#include "heartbeat.h"
#include "timed_application.h"
#include "window_tutor.h"

#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "test_service.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_list_view.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <utility>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

class DiskPressure {
public:
    static constexpr double budgetMs = 100;
    // Written 16 MiB at a time and flushed every 256 MiB: the disk's queue stays deep.
    static constexpr qint64 blockBytes = 16LL << 20;
    static constexpr qint64 flushEveryBytes = 256LL << 20;

    explicit DiskPressure(const QString &folder)
        : m_file(QDir(folder).filePath(QStringLiteral("disk-pressure.bin")))
    {
        QDir().mkpath(folder);
        // Never more than a quarter of what is free, and a gigabyte at most: rewritten from its start.
        m_capBytes = std::clamp<qint64>(QStorageInfo(folder).bytesAvailable() / 4, blockBytes, 1LL << 30);
        m_fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (m_fd < 0)
            WindowTutor::fail("the disk writer cannot open its file");
        m_thread = std::thread([this] { write(); });
    }
    ~DiskPressure()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
        QFile::remove(m_file);
    }
    qint64 flushedMiB() const { return m_flushed.load() >> 20; }

private:
    void write()
    {
        std::vector<char> block(blockBytes);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 13);
        qint64 at = 0;
        while (!m_stop) {
            if (at + blockBytes > m_capBytes) {
                at = 0;
                ::lseek(m_fd, 0, SEEK_SET);
            }
            for (qint64 done = 0; done < blockBytes && !m_stop;) {
                const ssize_t wrote = ::write(m_fd, block.data() + done, size_t(blockBytes - done));
                if (wrote <= 0)
                    return;
                done += wrote;
            }
            at += blockBytes;
            m_unflushed += blockBytes;
            if (m_unflushed >= flushEveryBytes) {
                ::fdatasync(m_fd);
                m_flushed += std::exchange(m_unflushed, 0);
            }
        }
    }

    QString m_file;
    qint64 m_capBytes = 0;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    qint64 m_unflushed = 0;
    std::atomic<qint64> m_flushed{0};
    std::thread m_thread;
};

// Three rounds under the writer, each starting it anew, from the window as the other steps left
// it; prints the figure.
// onService runs work on the loopback service's thread; the renewal's answer is lost there once
// a round (applied, answered past a short limit), so the write is stored for settlement and
// settled by its form's read-back. restart closes the window and starts the app again as main()
// does, signed in, until its first week is painted.
inline void runUnderDiskPressure(WindowTutor &tutor, Heartbeat &beat, const QString &dataFolder,
                                 const QString &student, TestService &service,
                                 const std::function<void(const std::function<void()> &)> &onService,
                                 const std::function<void()> &restart)
{
    const QString submit = QStringLiteral("paymentRecord/submit");
    const QMetaObject::Connection received = QObject::connect(
        &service, &TestService::requestReceived, qApp, [submit](const QString &path) {
            if (path == submit)
                RequestClient::instance().setTimeoutsForTesting({});
        });
    int storeChanges = 0;
    const QMetaObject::Connection kept = QObject::connect(&UnsettledWrites::instance(), &UnsettledWrites::changed, qApp,
                                                          [&storeChanges] { ++storeChanges; });
    // Back to the home, whatever page the steps before left open.
    while (tutor.navigator->depth() > 1) {
        Page *page = tutor.top();
        page->requestClose();
        tutor.waitFor([&] { return tutor.top() != page && tutor.takesInput(); }, "a page did not close");
    }
    std::vector<double> longest;
    QStringList parts;
    qint64 flushed = 0;
    for (int round = 0; round < 3; ++round) {
        MainWindow *window = tutor.window;
        const DiskPressure pressure(dataFolder);
        // The writer at full speed first.
        beat.waitUntil([&] { return pressure.flushedMiB() >= (DiskPressure::flushEveryBytes >> 20); }, 20000);
        beat.begin(QStringLiteral("under disk pressure"));
        beat.phase(QStringLiteral("tabs"));
        for (const WindowTutor::Tab tab : {WindowTutor::timetable, WindowTutor::statistics, WindowTutor::mine,
                                           WindowTutor::students}) {
            tutor.openTab(tab);
            tutor.waitFor([&] { return tutor.takesInput(); }, "a tab did not take input");
            beat.waitUntil([] { return false; }, 300);
        }
        beat.phase(QStringLiteral("student"));
        Page *studentPage = tutor.openStudentPage(student);
        for (const bool lost : {false, true}) {
            beat.phase(lost ? QStringLiteral("renewal, its answer lost") : QStringLiteral("renewal"));
            tutor.openRenewal(studentPage);
            tutor.fillRenewal();
            QPushButton *ok = tutor.confirmRenewal();
            if (lost) {
                onService([&] {
                    TestService::Reply late;
                    late.delayMs = 1500;
                    service.answerLate(submit, late);
                });
                RequestClient::instance().setTimeoutsForTesting({15000, 15000, 500});
            }
            tutor.click(ok, "the sheet's 确定");
            tutor.waitFor([&] { return tutor.top() == studentPage && !ModalSheet::current(window) && tutor.takesInput(); },
                          "the renewal panel did not close");
        }
        if (storeChanges < 2 || !UnsettledWrites::instance().isEmpty())
            WindowTutor::fail("the renewal's answer was not lost, or its write was not settled");
        storeChanges = 0;
        beat.phase(QStringLiteral("back"));
        studentPage->requestClose();
        tutor.waitFor([&] { return !qobject_cast<MemberDetailPage *>(tutor.top()) && tutor.takesInput(); },
                      "the student's page did not close");
        beat.waitUntil([] { return false; }, 300);
        beat.phase(QStringLiteral("start"));
        restart();
        tutor.waitFor([&] { return tutor.takesInput(); }, "the started window does not take input");
        beat.waitUntil([] { return false; }, 300);
        const Heartbeat::Step step = beat.end();
        if (step.beats == 0)
            WindowTutor::fail("under disk pressure: no beat recorded");
        flushed += pressure.flushedMiB();
        longest.push_back(step.longestMs);
        parts << QStringLiteral("%1 ms (%2 ms of processor time, in %3; %4)")
                     .arg(step.longestMs, 0, 'f', 1).arg(step.longestCpuMs, 0, 'f', 1)
                     .arg(step.longestPhase).arg(step.phases.join(QStringLiteral(", ")));
    }
    QObject::disconnect(received);
    QObject::disconnect(kept);
    // No slice over the budget in any round: the longest of them all.
    const double figure = *std::max_element(longest.begin(), longest.end());
    std::printf("window_disk_pressure: longest slice %.1f ms; rounds: %s; %lld MiB flushed beside; load %s\n", figure,
                qPrintable(parts.join(QStringLiteral("; "))), qlonglong(flushed),
                qPrintable(TimedApplication::loadAverage()));
    std::printf("ratio window_disk_pressure %.2f 1.00\n", figure / DiskPressure::budgetMs);
    std::fflush(stdout);
}
