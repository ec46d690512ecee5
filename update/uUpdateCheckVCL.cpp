/*
 * Builds the update form with its site and name; Check4Update takes its arguments but starts no
 * check.
 */
#include "update/uUpdateCheckVCL.h"

using namespace Qt::StringLiterals;

TUpdateCheckVCL::TUpdateCheckVCL(MakerSite site, QWidget *parent) : QWidget(parent), m_site(std::move(site))
{
    setObjectName(u"UpdateCheckVCL"_s);
}

void TUpdateCheckVCL::Check4Update(const QString &application, int localRelease)
{
    Q_UNUSED(application);
    Q_UNUSED(localRelease);
}
