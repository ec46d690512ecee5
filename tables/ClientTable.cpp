// ClientTable: structure, opening and closing, files and the field objects.
#include "tables/ClientTable.h"

#include "tables/ClientTablePrivate.h"
#include "tables/ColumnStore.h"
#include "tables/FieldNames.h"
#include "tables/FilterExpression.h"
#include "tables/TableError.h"
#include "tables/TableIndex.h"
#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"

using namespace Qt::StringLiterals;

namespace {

// Field objects and stored columns of one family can be bound to each other; a text object shows any
// column as text.
int family(FieldType type)
{
    // Text, number, blob and date-time each form one family, so openWith binds an object to any
    // column of its family.
    if (FieldTypes::isText(type))
        return 0;
    if (FieldTypes::isNumber(type))
        return 1;
    if (FieldTypes::isBlob(type))
        return 2;
    if (type == FieldType::DateTime || type == FieldType::SqlTimeStamp)
        return 3;
    // Every other type gets 10 plus its enum value, so two such types bind only when they are the
    // same type.
    return 10 + int(type);
}

bool listed(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

ClientTable::ClientTable(const QString &name, QObject *parent) : QObject(parent)
{
    // The name is kept as the object name, which Name() returns and every error message quotes.
    setObjectName(name);
}

ClientTable::~ClientTable() = default;

void ClientTable::requireActive() const
{
    if (m_state == DataSetState::Inactive)
        throw TableError(TableError::Kind::Closed,
                         u"Cannot perform this operation on a closed dataset (%1)"_s.arg(Name()));
}

void ClientTable::requireClosed(const QString &what) const
{
    if (m_state != DataSetState::Inactive)
        throw TableError(TableError::Kind::Closed,
                         u"Cannot %1 while the dataset %2 is open"_s.arg(what, Name()));
}

// --- Structure -----------------------------------------------------------------------------------------

void ClientTable::addFieldDef(const QString &name, FieldType type, int size, bool required)
{
    requireClosed(u"add a stored field"_s);
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.required = required;
    m_fieldDefs.append(def);
}

Field *ClientTable::addField(const QString &name, FieldType type, int size)
{
    requireClosed(u"add a field"_s);
    // A text object declared with size 0 becomes 20 wide; Memo, WideMemo and all other types keep
    // the size given.
    if (FieldTypes::isText(type) && type != FieldType::Memo && type != FieldType::WideMemo && size == 0)
        size = 20;
    m_fieldObjects.push_back(std::make_unique<Field>(this, name, type, size, Field::Kind::Data));
    return m_fieldObjects.back().get();
}

Field *ClientTable::addCalculatedField(const QString &name, FieldType type, int size)
{
    Field *field = addField(name, type, size);
    // The slot of a calculated field indexes m_calcValues: the first one declared gets 0 and the
    // next gets 1. The count sizes that vector on open and on close.
    field->m_kind = Field::Kind::Calculated;
    field->m_slot = m_calcFieldCount++;
    return field;
}

void ClientTable::addIndexDef(const QString &name, const QString &fields, int options)
{
    IndexDef def;
    def.name = name;
    def.fields = ClientTablePrivate::splitFields(fields);
    def.options = options;
    addIndexDef(def);
}

void ClientTable::addIndexDef(const IndexDef &def)
{
    requireClosed(u"add an index"_s);
    m_indexDefs.append(def);
}

// --- Opening and files -----------------------------------------------------------------------------------

void ClientTable::CreateDataSet()
{
    // Declared stored fields win; only without any are the data field objects turned into columns,
    // in declaration order, with calculated ones skipped.
    QList<FieldDef> columns = m_fieldDefs;
    if (columns.isEmpty()) {
        for (const auto &field : m_fieldObjects) {
            if (field->Calculated())
                continue;
            FieldDef def;
            def.name = field->FieldName();
            def.type = field->DataType();
            def.size = field->Size();
            columns.append(def);
        }
    }
    auto data = std::make_unique<ColumnStore>(columns);
    openWith(std::move(data), u"table %1"_s.arg(Name()));
}

void ClientTable::LoadFromFile(const QString &fileName)
{
    if (editing())
        Cancel();
    auto data = DataPacketReader::readFile(fileName);
    openWith(std::move(data), fileName);
}

void ClientTable::SaveToFile(const QString &fileName)
{
    SaveToFile(fileName, m_format);
}

void ClientTable::SaveToFile(const QString &fileName, DataPacketFormat format)
{
    requireActive();
    // A pending edit is posted first so that the file holds it.
    postPendingEdit();
    // The next number is saved as the AUTOINCVALUE param, replacing one already there, so openWith
    // continues numbering after a reload: with numbers 1 to 5 written, 6 is stored.
    if (!m_autoIncColumns.empty()) {
        auto &params = m_data->params;
        const auto it = std::find_if(params.begin(), params.end(),
                                     [](const auto &p) { return p.first == u"AUTOINCVALUE"; });
        if (it != params.end())
            it->second = QString::number(m_nextAutoInc);
        else
            params.append({u"AUTOINCVALUE"_s, QString::number(m_nextAutoInc)});
    }
    DataPacketWriter::writeFile(fileName, *m_data, format);
}

void ClientTable::Open()
{
    if (Active())
        return;
    // Close moved the records into m_closedData, and reopening takes them back, bound and checked
    // anew. A table never opened or loaded gets an empty one.
    if (m_closedData)
        openWith(std::move(m_closedData), u"table %1"_s.arg(Name()));
    else
        CreateDataSet();
}

void ClientTable::Close()
{
    if (!Active())
        return;
    // The records are kept for Open. Field objects and declarations stay, while the default fields
    // go, since openWith rebuilds them from the columns.
    m_closedData = std::move(m_data);
    m_indexes.clear();
    m_defaultFields.clear();
    m_compiledFilter.reset();
    m_state = DataSetState::Inactive;
    m_inCalc = false;
    m_current.reset();
    m_editBuffer.clear();
    // Every calculated slot becomes null again.
    m_calcValues.assign(std::size_t(m_calcFieldCount), QVariant());
    m_eof = m_bof = true;
    emit currentChanged();
}

void ClientTable::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void ClientTable::openWith(std::unique_ptr<ColumnStore> data, const QString &source)
{
    // Everything is checked and built aside first, so that a failure leaves the table as it was.
    std::vector<int> bindings;
    // bindings runs parallel to m_fieldObjects: a calculated field keeps its calc slot, and a data
    // field gets the index of its column, found by name.
    for (const auto &field : m_fieldObjects) {
        if (field->Calculated()) {
            bindings.push_back(field->m_slot);
            continue;
        }
        const int column = data->columnIndex(field->FieldName());
        if (column < 0)
            throw TableError(TableError::Kind::FieldNotFound,
                             u"Field '%1' not found in %2"_s.arg(field->FieldName(), source));
        const FieldType stored = data->columns()[column].type;
        // A text object binds to a column of any type; any other object needs a column of its
        // family, so a number object on a blob column throws TypeMismatch.
        if (!FieldTypes::isText(field->DataType()) && family(stored) != family(field->DataType()))
            throw TableError(TableError::Kind::TypeMismatch,
                             u"Type mismatch for field '%1' in %2, expecting: %3 actual: %4"_s.arg(
                                 field->FieldName(), source, FieldTypes::name(field->DataType()),
                                 FieldTypes::name(stored)));
        bindings.push_back(column);
    }

    std::vector<std::unique_ptr<TableIndex>> indexes;
    // Index 0 has no key parts and stands for insertion order; each declared index follows at its
    // declaration position plus one.
    indexes.push_back(
        std::make_unique<TableIndex>(IndexDef(), std::vector<TableIndex::KeyPart>(), data.get()));
    indexes.back()->build();
    for (const IndexDef &def : m_indexDefs) {
        std::vector<TableIndex::KeyPart> parts;
        for (const QString &name : def.fields) {
            TableIndex::KeyPart part;
            part.column = data->columnIndex(name);
            if (part.column < 0)
                throw TableError(TableError::Kind::FieldNotFound,
                                 u"Field '%1' of index '%2' not found in %3"_s.arg(name, def.name, source));
            part.type = data->columns()[part.column].type;
            // A non-empty descFields list overrides the Descending option, so only the listed
            // fields descend; caseInsFields overrides CaseInsensitive the same way.
            part.descending = def.descFields.isEmpty() ? (def.options & IndexDef::Descending) != 0
                                                       : listed(def.descFields, name);
            part.caseInsensitive = def.caseInsFields.isEmpty()
                                       ? (def.options & IndexDef::CaseInsensitive) != 0
                                       : listed(def.caseInsFields, name);
            parts.push_back(part);
        }
        auto index = std::make_unique<TableIndex>(def, std::move(parts), data.get());
        // A true result from build() is taken as a duplicate key. The throw comes before the
        // commit, so the table keeps its old data.
        if (index->build())
            throw TableError(
                TableError::Kind::KeyViolation,
                u"Key violation: index '%1' finds the same key twice in %2"_s.arg(def.name, source));
        indexes.push_back(std::move(index));
    }
    // The name is matched without regard to case and stored one-based, because insertion order
    // sits at 0: a match on the second declared index gives 2. An unknown name throws, and an
    // empty name keeps 0.
    int active = 0;
    if (!m_indexName.isEmpty()) {
        for (qsizetype i = 0; i < m_indexDefs.size() && active == 0; ++i) {
            if (m_indexDefs[i].name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                active = int(i) + 1;
        }
        if (active == 0)
            throw TableError(TableError::Kind::IndexNotFound,
                             u"Index '%1' not found in %2"_s.arg(m_indexName, Name()));
    }
    std::unique_ptr<FilterExpression> filter;
    // A filter of only blanks compiles to nothing; any other is compiled against the new columns
    // whether Filtered is on or not.
    if (!m_filter.trimmed().isEmpty())
        filter = std::make_unique<FilterExpression>(m_filter, data->columns(),
                                                    (m_filterOptions & FilterCaseInsensitive) != 0);

    // The next number starts at 1 and is raised past the highest value of each auto-increment
    // column, then to AUTOINCVALUE if that is larger: values 3 and 7 give 8, and a param of 10
    // then gives 10.
    qlonglong nextAutoInc = 1;
    std::vector<int> autoIncColumns;
    for (int c = 0; c < data->columnCount(); ++c) {
        // A column counts by its stored type, or when a data field object marked AutoIncrement is
        // bound to it. Calculated objects are excluded, since their binding is a calc slot rather
        // than a column.
        bool autoInc = data->columns()[c].type == FieldType::AutoInc;
        for (std::size_t i = 0; i < m_fieldObjects.size(); ++i)
            autoInc = autoInc || (m_fieldObjects[i]->AutoIncrement() && !m_fieldObjects[i]->Calculated() &&
                                  bindings[i] == c);
        if (!autoInc)
            continue;
        autoIncColumns.push_back(c);
        for (quint32 row = 0; row < data->rowSlots(); ++row) {
            const QVariant &v = data->cell(row, c);
            if (v.isValid())
                nextAutoInc = std::max(nextAutoInc, v.toLongLong() + 1);
        }
    }
    for (const auto &[name, value] : data->params) {
        if (name == u"AUTOINCVALUE")
            nextAutoInc = std::max(nextAutoInc, value.toLongLong());
    }

    // Commit.
    if (editing())
        Cancel();
    m_closedData.reset();
    m_data = std::move(data);
    m_indexes = std::move(indexes);
    m_activeIndex = active;
    m_compiledFilter = std::move(filter);
    m_format = m_data->format;
    m_nextAutoInc = nextAutoInc;
    m_autoIncColumns = std::move(autoIncColumns);
    for (std::size_t i = 0; i < m_fieldObjects.size(); ++i)
        m_fieldObjects[i]->m_slot = bindings[i];
    m_defaultFields.clear();
    // Without field objects, each column gets a default field bound by position, with the column's
    // own name, type and size.
    if (m_fieldObjects.empty()) {
        for (int c = 0; c < m_data->columnCount(); ++c) {
            const FieldDef &column = m_data->columns()[c];
            auto field =
                std::make_unique<Field>(this, column.name, column.type, column.size, Field::Kind::Data);
            field->m_slot = c;
            m_defaultFields.push_back(std::move(field));
        }
    }
    m_calcValues.assign(std::size_t(m_calcFieldCount), QVariant());
    m_state = DataSetState::Browse;
    refreshMasterLink();
    First();
}

QList<std::pair<QString, QString>> ClientTable::packetParams() const
{
    // While closed, including after Close, there are no params, since the records then sit in
    // m_closedData.
    return m_data ? m_data->params : QList<std::pair<QString, QString>>();
}

// --- Fields ------------------------------------------------------------------------------------------------

const std::vector<std::unique_ptr<Field>> &ClientTable::currentFields() const
{
    // Field objects, when declared, are the fields; otherwise the default fields are, and those
    // exist only while open.
    return m_fieldObjects.empty() ? m_defaultFields : m_fieldObjects;
}

Field *ClientTable::FindField(const QString &name) const
{
    for (const auto &field : currentFields()) {
        // The first field in order whose name is the same wins.
        if (FieldNames::same(field->FieldName(), name))
            return field.get();
    }
    return nullptr;
}

Field *ClientTable::FieldByName(const QString &name) const
{
    Field *field = FindField(name);
    if (!field)
        throw TableError(TableError::Kind::FieldNotFound, u"%1: Field '%2' not found"_s.arg(Name(), name));
    return field;
}

QList<Field *> ClientTable::Fields() const
{
    QList<Field *> fields;
    for (const auto &field : currentFields())
        fields.append(field.get());
    return fields;
}

QList<FieldDef> ClientTable::storedColumns() const
{
    // While closed, this returns the declared stored fields even after a loaded file was closed,
    // since that file's columns wait in m_closedData.
    return m_data ? m_data->columns() : m_fieldDefs;
}
