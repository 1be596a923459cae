#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "core/bean/recruit/recruit_teacher_profile.h"
#include "ui/routers/page.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class AppBar;
class ElidedLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A shareable poster of one activity carrying its mini-program code (or one promoter's), and
// saving it as a picture in the downloads folder. Only the poster goes into the picture.
class RecruitActivityPosterPage : public Page {
    Q_OBJECT
public:
    RecruitActivityPosterPage(const RecruitActivitySummary &summary, const QString &promoterName = {},
                              QWidget *parent = nullptr);
    ~RecruitActivityPosterPage() override;

    // How long each picture of the poster may take to load before a capture.
    static constexpr int imageWaitMs = 12000;
    static void setImageWaitForTesting(int ms);

    QWidget *poster() const { return m_poster; }
    bool isSaving() const { return m_saving; }
    bool isWideLayout() const { return m_wide; }
    std::optional<RecruitTeacherProfile> profile() const { return m_profile; }

    // Captures the poster and hands the picture to the downloads folder; a press while a
    // capture runs does nothing.
    QCoro::Task<void> savePoster();
    // The poster as PNG once its pictures are in, or nothing (said in a toast).
    QCoro::Task<std::optional<QByteArray>> capturePoster();

    // "原价 ¥299.0": the shortest decimal that reads back the same, a whole number with ".0".
    static QString originalPriceText(double price);
    // At most five, trimmed, blank lines dropped.
    static QStringList highlightLines(const QString &highlights);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildPoster();
    QWidget *buildFooter();
    void rebuildBody();
    void setSaving(bool saving);
    void showProfile();
    void setCodeImage(const QImage &image);
    void setAvatarImage(const QImage &image);
    QCoro::Task<void> loadProfile();
    QCoro::Task<void> loadCodeForView();
    QCoro::Task<void> prepareImages();

    RecruitActivitySummary m_summary;
    QString m_promoter;
    std::optional<RecruitTeacherProfile> m_profile;
    bool m_saving = false;
    bool m_wide = false;
    AppBar *m_bar;
    QScrollArea *m_scroll;
    QWidget *m_bottomBar;
    QPointer<QWidget> m_content;
    QWidget *m_poster;
    QLabel *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    QList<QPushButton *> m_saveButtons;
};
