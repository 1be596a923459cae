#pragma once

#include "core/bean/recruit/recruit_teacher_profile.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class AppBar;
class AvatarView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecruitSection;
class ToggleSwitch;

// The tutor's public teacher page: name, specialty, years, region and introduction, the contact
// details with a switch each, and the teaching pictures and videos, which the service reviews
// before showing. Adding media asks for the consent of the people shown first and stores the
// whole profile before the picker opens.
class RecruitTeacherProfilePage : public Page {
    Q_OBJECT
public:
    static constexpr int maxImages = 9;
    static constexpr int maxVideos = 3;

    explicit RecruitTeacherProfilePage(QWidget *parent = nullptr);
    ~RecruitTeacherProfilePage() override;

    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    bool isWideLayout() const { return m_wide; }
    RecruitTeacherProfile profile() const { return m_profile; }
    QList<RecruitTeacherMedia> media() const { return m_media; }

    QCoro::Task<void> load();
    // Checks the form and stores it; true when stored.
    QCoro::Task<bool> save(bool showMessage = true);
    QCoro::Task<void> pickMedia(qint64 mediaType);
    QCoro::Task<void> deleteMedia(RecruitTeacherMedia media);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildIntroSection();
    QWidget *buildContactSection();
    QWidget *buildMediaSection();
    QWidget *buildSwitchRow(ToggleSwitch *toggle, const QString &title, const QString &subtitle);
    void placeSections();
    void rebuildMediaGrid();
    void fillForm();
    void showFlags();
    void showState();
    RecruitTeacherProfile profileFromForm() const;
    QCoro::Task<bool> ensureMediaConsent();
    QCoro::Task<void> uploadMedia(QString path, qint64 mediaType);

    RecruitTeacherProfile m_profile;
    QList<RecruitTeacherMedia> m_media;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_uploading = false;
    bool m_picking = false;
    bool m_wide = false;
    int m_generation = 0;

    AppBar *m_bar;
    QPushButton *m_barSave;
    QStackedWidget *m_body;
    QLabel *m_errorText = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_form;
    QVBoxLayout *m_formLayout = nullptr;
    AvatarView *m_avatar;
    QLineEdit *m_name;
    QLineEdit *m_specialty;
    QLineEdit *m_years;
    QLineEdit *m_region;
    QPlainTextEdit *m_intro;
    QLineEdit *m_phone;
    QLineEdit *m_wechat;
    ToggleSwitch *m_showPhone;
    ToggleSwitch *m_showWechat;
    QCheckBox *m_consent;
    QWidget *m_grid;
    QWidget *m_introSection;
    QWidget *m_contactSection;
    QWidget *m_mediaSection;
    QPushButton *m_save;
};
