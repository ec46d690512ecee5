#pragma once

#include "tables/FieldDef.h"
#include "tables/FieldType.h"
#include "tables/IndexDef.h"

#include <QList>
#include <QString>

// A field object of a project table: how the data module and its rules see one column.
struct FieldObjectDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool calculated = false;
    int displayWidth = 0; // 0: the field's own width
    bool autoIncrement = false;
};

// A detail table follows the current record of the table its master data link presents.
struct MasterLinkDef
{
    QString dataLink; // empty: the table has no master
    QString masterFields;
    QString detailFields;
};

// Everything a project table is created with: its stored fields, field objects, indexes, order,
// master link and filter comparison. The rules of its record events are in project/rules/RuleBindings.
struct TableLayout
{
    QString name;
    QString dataLink; // the data link presenting this table to others, if any
    QList<FieldDef> storedFields;
    QList<FieldObjectDef> fieldObjects;
    QList<IndexDef> indexes;
    QString activeIndex;
    MasterLinkDef master;
    bool filterCaseInsensitive = false;
    bool autoCalcFields = true; // off: calculated fields are refreshed only when a record is fetched
};
