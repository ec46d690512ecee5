#pragma once

#include <QString>
#include <QStringList>

// A named index over one or more fields, as a table declares it.
struct IndexDef
{
    enum Option
    {
        NoOption = 0x0,
        Descending = 0x1, // every field sorts from high to low (unless descFields names some)
        CaseInsensitive =
            0x2,      // every text field compares without regard to case (unless caseInsFields names some)
        Unique = 0x4, // a post whose key is already held is refused with a key violation
        Primary = 0x8 // the table's primary key; implies Unique
    };

    QString name;
    QStringList fields;        // field names, matched without regard to case
    int options = NoOption;    // a combination of Option
    QStringList descFields;    // when not empty: only these fields sort descending
    QStringList caseInsFields; // when not empty: only these text fields ignore case
};
