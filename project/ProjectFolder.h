#pragma once

#include <QString>

class ClientTable;
class TDataModuleNXS;

// A project folder on disk and the data module's tables it fills. Every project table is read from
// its project file when the folder holds one, and opened empty otherwise; the members lookups
// cdsLookup1 and cdsFindAction are filled from the members file and the screen member lookup
// cdsMTLookup1 from the screen members file, so that the field rules find the project's members.
class ProjectFolder
{
public:
    // Loads the project in dir into module and makes dir the module's ProjDir. The lookups are filled
    // first and masters before their details, so that every rule finds what it reads. A rule that
    // fails on a record does not stop the loading: that record shows the failure wherever it is read.
    // Throws ProjectLoadError naming the folder or the file that cannot be loaded.
    static void load(TDataModuleNXS &module, const QString &dir);

    // The project table a project file fills ("Members.xml": cdsMembers, "NuVoPlayers.xml":
    // cdsNuvoPlayers); null for a file that fills no table, such as the project settings.
    static ClientTable *tableOf(const TDataModuleNXS &module, const QString &fileName);
};
