#pragma once

#include <QString>
#include <QStringView>

// Translations between the ways a member's kind is written: the type code of the module list, the
// member type number stored in MemberType, the number in a version identifier, and the factory
// address of a module.
namespace MemberTypes {

// The member type number of a type code, matched exactly; 300 for a text that is no type code.
// Numbers 200 and above mark old-generation (and unrecognised) members.
int memberTypeNumber(QStringView typeCode);
constexpr int kUnknownMemberType = 300;
constexpr int kFirstOldGenerationType = 200;

// The number after the first underscore of a version identifier ("HAQ_57" gives 57); 0 without an
// underscore or when the rest is no whole decimal number.
int versionNumber(QStringView versionIdentifier);

// The type code of a module that answers at a factory address; empty for any other address.
QString factoryTypeCode(int factoryAddress);

// The type code that owns the block of a version number; empty outside the blocks. A block that
// several types share gives one of them (21..30 ZOQ, 41..50 TUQ) or, for 121..130, none.
QString typeCodeOfVersion(int versionNumber);

// The name of a scene or group member that a 1-channel dimmer module gets at an address; empty for
// any other address.
QString dimMemberName(int address);
// The addresses of those members, in the order they are added.
QList<int> dimMemberAddresses();

} // namespace MemberTypes
