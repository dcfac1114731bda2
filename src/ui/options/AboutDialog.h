#pragma once

#include "ui/widgets/BaseDialog.h"

class ClickLabel;
class QLabel;
class QPushButton;

// About box: the product, its software code, the configurator's version, the
// code of its manual and a link to the maker's web site. Its texts are fixed
// English texts and do not follow the language.
class TFAbout : public BaseDialog
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 406;
    static constexpr int kClientHeight = 148;

    explicit TFAbout(QWidget *parent = nullptr);
    // Sets the fixed texts again (the language does not change them).
    void Set_Lang() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *addLabel(const QString &objectName, int left, int top);

    ClickLabel *m_logo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_product = nullptr;
    QLabel *m_codeCaption = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_versionCaption = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_documentCaption = nullptr;
    QLabel *m_document = nullptr;
    ClickLabel *m_web = nullptr;
    QPushButton *m_ok = nullptr;
};
