#include "project/ProjectFolder.h"

#include "project/ProjectLoadError.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/RuleError.h"
#include "project/sync/FileNames.h"
#include "tables/ClientTable.h"
#include "tables/FieldNames.h"
#include "tables/TableError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kMembersFile = u"Members.xml"_s;
const QString kScreenMembersFile = u"MTAddMembers.xml"_s;

// How many masters stand above a table: a table is loaded after every table it follows.
int masterDepth(const QString &tableName)
{
    int depth = 0;
    for (const TableLayout *layout = TableLayouts::find(tableName);
         layout && !layout->master.dataLink.isEmpty(); ++depth) {
        QString master;
        for (const DataLinkDef &link : TableLayouts::dataLinks()) {
            if (link.name == layout->master.dataLink)
                master = link.dataSet;
        }
        layout = TableLayouts::find(master);
    }
    return depth;
}

// Fills table from path, or opens it empty when there is no such file. A symbolic link there that
// leads nowhere is no missing file: loading it fails with its name.
void fill(ClientTable &table, const QString &path)
{
    try {
        if (const QFileInfo info(path); info.exists() || info.isSymLink())
            table.LoadFromFile(path);
        else
            table.CreateDataSet();
    } catch (const RuleError &) {
        // The table holds the file; the rule failed on the record it stands on, which shows the
        // failure again whenever it is read.
    } catch (const TableError &e) {
        throw ProjectLoadError(
            u"cannot load %1 into %2: %3"_s.arg(QDir::toNativeSeparators(path), table.Name(), e.message()));
    }
}

} // namespace

ClientTable *ProjectFolder::tableOf(const TDataModuleNXS &module, const QString &fileName)
{
    if (!fileName.endsWith(u".xml"_s))
        return nullptr;
    const QString tableName = u"cds"_s + fileName.chopped(4);
    for (const TableLayout &layout : TableLayouts::all()) {
        if (FieldNames::same(layout.name, tableName))
            return module.table(layout.name);
    }
    return nullptr;
}

void ProjectFolder::load(TDataModuleNXS &module, const QString &dir)
{
    const QDir folder(dir);
    if (!QFileInfo(dir).isDir())
        throw ProjectLoadError(u"%1 is no project folder"_s.arg(QDir::toNativeSeparators(dir)));

    fill(*module.cdsLookup1, folder.filePath(kMembersFile));
    fill(*module.cdsFindAction, folder.filePath(kMembersFile));
    fill(*module.cdsMTLookup1, folder.filePath(kScreenMembersFile));

    struct Load
    {
        ClientTable *table;
        QString path;
        int depth;
    };
    std::vector<Load> loads;
    for (int nr = 0; nr < FileNames::kProjectFileCount; ++nr) {
        const QString fileName = FileNames::ProjectFileName(nr);
        if (ClientTable *table = tableOf(module, fileName))
            loads.push_back({table, folder.filePath(fileName), masterDepth(table->Name())});
    }
    std::stable_sort(loads.begin(), loads.end(),
                     [](const Load &a, const Load &b) { return a.depth < b.depth; });
    for (const Load &load : loads)
        fill(*load.table, load.path);

    module.ProjDir = QDir::toNativeSeparators(folder.absolutePath() + u'/');
}
