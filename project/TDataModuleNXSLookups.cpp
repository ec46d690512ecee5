// TDataModuleNXS: the member type and version look-ups and the members a 1-channel dimmer gets.
#include "project/TDataModuleNXS.h"

#include "project/vocabulary/EmailAddress.h"
#include "project/vocabulary/MemberTypes.h"
#include "tables/ClientTable.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

qint32 TDataModuleNXS::FindMemberType(const QString &MemberVal) const
{
    return MemberTypes::memberTypeNumber(MemberVal);
}

qint32 TDataModuleNXS::GetVersionNr() const
{
    const QString version = cdsMembers->FieldByName(u"Version"_s)->AsString();
    if (cdsMembers->FieldByName(u"MemberType"_s)->AsInteger() < MemberTypes::kFirstOldGenerationType)
        return MemberTypes::versionNumber(version);
    // Old-generation identifiers carry "_1." and a number ("gz_1.14"); what follows the underscore
    // never reads as a whole number, so these members give 0 as they always have.
    const qsizetype mark = version.indexOf(u"_1."_s);
    return mark < 0 ? 0 : MemberTypes::versionNumber(QStringView(version).mid(mark));
}

qint32 TDataModuleNXS::GetActionVersionNr(const QString &SelVersion) const
{
    return MemberTypes::versionNumber(SelVersion);
}

QString TDataModuleNXS::FindFactoryMemberText(qint32 FactAddress) const
{
    return MemberTypes::factoryTypeCode(FactAddress);
}

QString TDataModuleNXS::ClearFactoryMemberType(qint32 IncMemberVersion) const
{
    return MemberTypes::typeCodeOfVersion(IncMemberVersion);
}

QString TDataModuleNXS::DimMemberName(qint32 address) const
{
    return MemberTypes::dimMemberName(address);
}

bool TDataModuleNXS::IsEmailValid(const QString &MailAddress) const
{
    return EmailAddress::isValid(MailAddress);
}

void TDataModuleNXS::CreateLxa1CAddMembers(qint32 Grp)
{
    ClientTable &found = *cdsFindAction;
    found.setFiltered(false);
    // Also when a refused post ends the loop early: a filter left on would hide members from the
    // next user of cdsFindAction.
    const auto filterOff = qScopeGuard([&found] { found.setFiltered(false); });
    for (const int address : MemberTypes::dimMemberAddresses()) {
        found.setFilter(u"Address='%1'and Group='%2'"_s.arg(address).arg(Grp));
        found.setFiltered(true);
        if (found.RecordCount() > 0)
            continue;
        cdsMembers->Append();
        cdsMembers->FieldByName(u"MemberID"_s)
            ->setAsString(u"%1%2Rovu"_s.arg(qint64(Grp) * 1000).arg(address));
        cdsMembers->FieldByName(u"Address"_s)->setAsInteger(address);
        cdsMembers->FieldByName(u"Group"_s)->setAsInteger(Grp);
        cdsMembers->FieldByName(u"Version"_s)->setAsString(u"Rovu"_s);
        cdsMembers->FieldByName(u"Name"_s)->setAsString(DimMemberName(address));
        cdsMembers->Post();
    }
}
