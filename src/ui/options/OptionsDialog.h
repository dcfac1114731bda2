#pragma once

#include "net/VersionCheck.h"
#include "ui/widgets/BaseDialog.h"

#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>

class Prompter;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class ClickLabel;
class StringTable;

// The settings Software Options edits: read at each showing, written on OK.
struct OptionsSettings
{
    QString &languageName;
    bool &internetEnabled;
    bool &updateCheckEnabled;
};

// Software Options: the language of the user interface (chosen from the
// language files present, six to a page) and the connection options (internet
// access, the update check at start and an immediate version check).
class TFOptions : public BaseDialog
{
    Q_OBJECT
public:
    static constexpr int kSlotsPerPage = 6;

    // A language chosen is loaded into `strings` at once, from the first of
    // `languageFolders` that has it.
    TFOptions(OptionsSettings settings, QStringList languageFolders, StringTable &strings, Prompter &prompter,
              QWidget *parent = nullptr);
    void Set_Lang() override;

    // Change_Language of the main window: re-applies the texts of every window.
    void setChangeLanguage(std::function<void()> changeLanguage) { m_changeLanguage = std::move(changeLanguage); }
    // The version check run by "Check Available Update" (tests replace it).
    // It runs without blocking the window; the button is disabled meanwhile.
    void setVersionCheck(version::AsyncCheck check) { m_versionCheck = std::move(check); }
    void setVersionCheck(std::function<bool()> check) { m_versionCheck = version::immediateCheck(std::move(check)); }
    bool isCheckingVersion() const { return m_checking; }

    // Dialog state.
    const QStringList &languages() const { return m_languages; }
    int currentPage() const { return m_page; }
    int pageCount() const;
    QString languageInUse() const { return m_languageInUse; }

    // Rebuilds the language list from the language folder and shows page 1.
    void Create_Lang_List();
    // Shows language page `page` (from 1).
    void Update_Lang_Page(int page);
    // The user picked the language shown in `slot` (1 to 6) of the current
    // page: asks whether to change to it and does. False when there was
    // nothing to ask (an empty slot, the language in use).
    bool chooseLanguage(int slot);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layOutLanguageTab(QWidget *page);
    void layOutConnectionTab(QWidget *page);
    void updateEnabledStates();
    void showSelectedLanguage();
    void showPageLine();
    void checkAvailableUpdate();
    void showResultLink();
    void confirm();

    OptionsSettings m_settings;
    QStringList m_languageFolders;
    StringTable &m_strings;
    Prompter &m_prompter;
    std::function<void()> m_changeLanguage;
    version::AsyncCheck m_versionCheck;
    bool m_checking = false;

    QStringList m_languages;   // SL_Languages
    int m_page = 1;            // Show_Page
    QString m_languageInUse;   // Language_In_Use
    bool m_newerVersion = false;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_languageTab = nullptr;
    QWidget *m_connectionTab = nullptr;
    QLabel *m_selected = nullptr;
    std::array<ClickLabel *, kSlotsPerPage> m_flags{};
    std::array<ClickLabel *, kSlotsPerPage> m_names{};
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_pageLine = nullptr;
    QCheckBox *m_internet = nullptr;
    QCheckBox *m_update = nullptr;
    QPushButton *m_check = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
