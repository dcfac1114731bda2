/*
 * Builds the About box as a plain fixed-size dialog with the header band, its bottom line and the
 * footer hidden, and its labels placed at fixed positions. Set_Lang fills the labels with fixed
 * English texts and product identity values and sizes each one to its text. showEvent does that
 * again, and restores the size and focus, on every show that is not spontaneous. The logo and the
 * web address both open the home page when clicked.
 */
#include "ui/options/AboutDialog.h"

#include "ProductIdentity.h"
#include "core/project/WebLinks.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "ui/widgets/Resources.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kLogoSize = 81;

// Shared by the logo and the web link, so both open the same page.
void openHomePage()
{
    QDesktopServices::openUrl(weblinks::homePage());
}

} // namespace

TFAbout::TFAbout(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("FAbout"));
    setFixedClientSize(kClientWidth, kClientHeight);
    // A plain box: no header band (nor its bottom line), no footer band.
    for (const QString &name : {QStringLiteral("Pnl_Header"), QStringLiteral("Bevel_Header")}) {
        // Only direct children of the dialog are looked up; a name that is not found is simply
        // skipped.
        if (auto *w = findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            w->hide();
    }
    footer()->hide();

    m_logo = new ClickLabel(this);
    m_logo->setObjectName(QStringLiteral("Img_Logo"));
    m_logo->setGeometry(32, 24, kLogoSize, kLogoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setPixmap(resources::picture(QStringLiteral(":/logo.png"), devicePixelRatio()));
    connect(m_logo, &ClickLabel::clicked, this, openHomePage);

    // Labels are only positioned here; each one gets its size from adjustSize in Set_Lang.
    m_title = addLabel(QStringLiteral("L_Title"), 128, 24);
    QFont titleFont = defaultFont();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_product = addLabel(QStringLiteral("L_Product"), 128, 39);
    m_codeCaption = addLabel(QStringLiteral("L_Code_Caption"), 128, 62);
    m_code = addLabel(QStringLiteral("L_Code"), 240, 62);
    m_versionCaption = addLabel(QStringLiteral("L_Version_Caption"), 128, 77);
    m_version = addLabel(QStringLiteral("L_Version"), 240, 77);
    m_documentCaption = addLabel(QStringLiteral("L_Document_Caption"), 128, 93);
    m_document = addLabel(QStringLiteral("L_Document"), 240, 93);

    m_web = new ClickLabel(this);
    m_web->setObjectName(QStringLiteral("LL_Web"));
    m_web->move(297, 131);
    m_web->setCursor(Qt::PointingHandCursor);
    QFont linkFont = defaultFont();
    linkFont.setUnderline(true);
    m_web->setFont(linkFont);
    QPalette lp = m_web->palette();
    lp.setColor(QPalette::WindowText, Qt::blue);
    m_web->setPalette(lp);
    connect(m_web, &ClickLabel::clicked, this, openHomePage);

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    m_ok->setGeometry(32, 115, 81, 22);
    // As the default button, OK is pressed by Enter wherever the focus is in the box.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Must come after every label and the button exist, since Set_Lang uses each of them without a
    // null check.
    Set_Lang();
}

QLabel *TFAbout::addLabel(const QString &objectName, int left, int top)
{
    auto *l = new QLabel(this);
    l->setObjectName(objectName);
    l->move(left, top);
    return l;
}

void TFAbout::Set_Lang()
{
    const auto set = [](QLabel *label, const QString &text) {
        label->setText(text);
        // Without this, a label keeps its initial size and would cut long texts.
        label->adjustSize();
    };
    setWindowTitle(QStringLiteral("About..."));
    set(m_title, QStringLiteral("Software Tessel "));
    set(m_product, QString::fromLatin1(product::kSoftwareDescription));
    set(m_codeCaption, QStringLiteral("Software Code : "));
    set(m_code, QString::fromLatin1(product::kSoftwareCode));
    set(m_versionCaption, QStringLiteral("Version :"));
    set(m_version, QString::fromLatin1(product::kVersion));
    set(m_documentCaption, QStringLiteral("Document Code :"));
    set(m_document, QString::fromLatin1(product::kDocumentCode));
    set(m_web, QString::fromLatin1(product::kMakerWebAddress));
    m_ok->setText(QStringLiteral("OK"));
}

void TFAbout::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // A show from the task bar keeps what is already on screen.
    if (event->spontaneous())
        return;
    Set_Lang();
    setFixedClientSize(kClientWidth, kClientHeight);
    // Enter and Space then close the box right away.
    m_ok->setFocus();
}
