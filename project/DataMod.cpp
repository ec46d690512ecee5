/*
 * Holds the global module pointer and a constructor storing the program folder.
 */
#include "project/DataMod.h"

TDataModuleNXS *DataModuleNXS = nullptr;

TDataModuleNXS::TDataModuleNXS(QString programDir, QObject *parent)
    : QObject(parent), m_programDir(std::move(programDir))
{
}
