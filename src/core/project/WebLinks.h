#pragma once

#include "ProductIdentity.h"

#include <QString>
#include <QUrl>

namespace weblinks {

// The maker's home page, opened by the web links of the main window and the About box.
inline QUrl homePage()
{
    return QUrl(QString::fromLatin1(product::kMakerUrlBase) + QStringLiteral("/HOME/default.asp?frompg=")
                + QString::fromLatin1(product::kSoftwareCode));
}

// The download page that the update links point to.
inline QUrl downloadPage()
{
    return QUrl(QString::fromLatin1(product::kMakerUrlBase) + QStringLiteral("/Home/download/download.asp#")
                + QString::fromLatin1(product::kGatewayModel));
}

} // namespace weblinks
