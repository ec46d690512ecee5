/*
 * Implements an in-memory dataset over a DataPacket: field objects bind by name to stored columns,
 * TableIndex objects keep row ids in order, and a cursor moves through the rows that the active
 * index, an optional filter and an optional master link leave visible. openWith() builds every
 * binding, index and filter aside before committing, so a failed open leaves the table as it was.
 * Edits go into m_editBuffer and reach the packet only in Post(), which checks required and unique
 * fields and then updates every index. Navigation posts any pending edit first, and moveTo()
 * recalculates calculated fields and emits currentChanged().
 */
#include "platform/ClientTable.h"

#include "platform/DataPacket.h"
#include "platform/DataPacketReader.h"
#include "platform/DataPacketWriter.h"
#include "platform/FieldValues.h"
#include "platform/FilterExpression.h"
#include "platform/TableError.h"
#include "platform/TableIndex.h"

using namespace Qt::StringLiterals;

namespace {

// Field objects and stored columns of one family can be bound to each other; a text object shows any
// column as text.
int family(FieldType type)
{
    if (FieldTypes::isText(type))
        return 0;
    if (FieldTypes::isNumber(type))
        return 1;
    if (FieldTypes::isBlob(type))
        return 2;
    if (type == FieldType::DateTime || type == FieldType::SqlTimeStamp)
        return 3;
    // Types outside the four families get a value of their own from 10 up, so they match only the
    // same type.
    return 10 + int(type);
}

QStringList splitFields(const QString &fields)
{
    QStringList names;
    // " Nr; ;Date ;" gives Nr and Date: empty parts and parts of spaces are both dropped.
    for (const QString &part : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool listed(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

QVariant cutToWidth(QVariant value, FieldType type, int width)
{
    // Only plain Text is cut, and only with a positive width; width 20 turns a 50-character name
    // into its first 20 characters.
    if (type == FieldType::Text && width > 0 && value.isValid()) {
        const QString &text = FieldValues::textOf(value);
        if (text.size() > width)
            return text.left(width);
    }
    return value;
}

} // namespace

ClientTable::ClientTable(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

ClientTable::~ClientTable() = default;

void ClientTable::requireActive() const
{
    // Every read, write and move needs an open dataset; Inactive is the closed state.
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
    // Text fields other than memos get width 20 when none is given; setFieldValue() cuts values to
    // this width.
    if (FieldTypes::isText(type) && type != FieldType::Memo && type != FieldType::WideMemo && size == 0)
        size = 20;
    m_fieldObjects.push_back(std::make_unique<Field>(this, name, type, size, Field::Kind::Data));
    return m_fieldObjects.back().get();
}

Field *ClientTable::addCalculatedField(const QString &name, FieldType type, int size)
{
    Field *field = addField(name, type, size);
    field->m_kind = Field::Kind::Calculated;
    // Calculated fields take slots in m_calcValues in the order they are added, not columns of the
    // packet.
    field->m_slot = m_calcFieldCount++;
    return field;
}

void ClientTable::addIndexDef(const QString &name, const QString &fields, int options)
{
    IndexDef def;
    def.name = name;
    def.fields = splitFields(fields);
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
    // Explicit stored definitions win; without them the columns come from the non-calculated field
    // objects.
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
    auto data = std::make_unique<DataPacket>(columns);
    openWith(std::move(data), u"table %1"_s.arg(Name()));
}

void ClientTable::LoadFromFile(const QString &fileName)
{
    // A pending edit is dropped, not posted, before another file is loaded.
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
    // The pending edit is posted first so that it is saved.
    postPendingEdit();
    // With auto-increment columns the next value is written as AUTOINCVALUE, replacing an entry
    // already there, so reopening the file continues the numbering.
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
    // Reopening reuses the rows kept by Close(), so data created or loaded earlier survives a
    // close and open.
    if (m_closedData)
        openWith(std::move(m_closedData), u"table %1"_s.arg(Name()));
    else
        CreateDataSet();
}

void ClientTable::Close()
{
    if (!Active())
        return;
    // The rows are set aside in m_closedData rather than freed.
    m_closedData = std::move(m_data);
    m_indexes.clear();
    m_defaultFields.clear();
    m_compiledFilter.reset();
    m_state = DataSetState::Inactive;
    m_inCalc = false;
    m_current.reset();
    m_editBuffer.clear();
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

void ClientTable::openWith(std::unique_ptr<DataPacket> data, const QString &source)
{
    // Everything is checked and built aside first, so that a failure leaves the table as it was.
    std::vector<int> bindings;
    // bindings holds, for each field object in order, a packet column for data fields and a
    // calculation slot for calculated ones; it reaches m_slot only at commit.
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
        // Text field objects bind to any column; the others need the same family, so a number
        // field object on a text column throws TypeMismatch.
        if (!FieldTypes::isText(field->DataType()) && family(stored) != family(field->DataType()))
            throw TableError(TableError::Kind::TypeMismatch,
                             u"Type mismatch for field '%1' in %2, expecting: %3 actual: %4"_s.arg(
                                 field->FieldName(), source, FieldTypes::name(field->DataType()),
                                 FieldTypes::name(stored)));
        bindings.push_back(column);
    }

    std::vector<std::unique_ptr<TableIndex>> indexes;
    // Entry 0 is the natural order with no key parts; named indexes follow from 1 up, which is why
    // m_activeIndex is one more than the position in m_indexDefs.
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
            // Per-field lists win over the options: when descFields is not empty only the listed
            // fields descend, whatever the Descending flag says; case works the same way.
            part.descending = def.descFields.isEmpty() ? (def.options & IndexDef::Descending) != 0
                                                       : listed(def.descFields, name);
            part.caseInsensitive = def.caseInsFields.isEmpty()
                                       ? (def.options & IndexDef::CaseInsensitive) != 0
                                       : listed(def.caseInsFields, name);
            parts.push_back(part);
        }
        auto index = std::make_unique<TableIndex>(def, std::move(parts), data.get());
        // A true result from build() is taken as a key found twice, and the open fails before
        // anything is committed.
        if (index->build())
            throw TableError(
                TableError::Kind::KeyViolation,
                u"Key violation: index '%1' finds the same key twice in %2"_s.arg(def.name, source));
        indexes.push_back(std::move(index));
    }
    int active = 0;
    if (!m_indexName.isEmpty()) {
        // The first name matching with case ignored becomes active; an unknown name fails the
        // open.
        for (qsizetype i = 0; i < m_indexDefs.size() && active == 0; ++i) {
            if (m_indexDefs[i].name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                active = int(i) + 1;
        }
        if (active == 0)
            throw TableError(TableError::Kind::IndexNotFound,
                             u"Index '%1' not found in %2"_s.arg(m_indexName, Name()));
    }
    std::unique_ptr<FilterExpression> filter;
    if (!m_filter.trimmed().isEmpty())
        filter = std::make_unique<FilterExpression>(m_filter, data->columns(),
                                                    (m_filterOptions & FilterCaseInsensitive) != 0);

    qlonglong nextAutoInc = 1;
    std::vector<int> autoIncColumns;
    // A column counts as auto-increment when stored as AutoInc or bound to a field object marked
    // AutoIncrement.
    for (int c = 0; c < data->columnCount(); ++c) {
        bool autoInc = data->columns()[c].type == FieldType::AutoInc;
        for (std::size_t i = 0; i < m_fieldObjects.size(); ++i)
            autoInc = autoInc || (m_fieldObjects[i]->AutoIncrement() && !m_fieldObjects[i]->Calculated() &&
                                  bindings[i] == c);
        if (!autoInc)
            continue;
        autoIncColumns.push_back(c);
        // The next value is one past the highest stored one: values 3 and 7 give 8, unless the
        // packet's AUTOINCVALUE is larger.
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
    // Without declared field objects one default Field is made per stored column, so FindField()
    // and Fields() work on any loaded file.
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
    // Opening ends on the first visible row, with BOF set.
    First();
}

QList<std::pair<QString, QString>> ClientTable::PacketParams() const
{
    return m_data ? m_data->params : QList<std::pair<QString, QString>>();
}

// --- Fields ------------------------------------------------------------------------------------------------

const std::vector<std::unique_ptr<Field>> &ClientTable::currentFields() const
{
    // The defaults are used only when no field objects were declared.
    return m_fieldObjects.empty() ? m_defaultFields : m_fieldObjects;
}

Field *ClientTable::FindField(const QString &name) const
{
    for (const auto &field : currentFields()) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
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

QList<FieldDef> ClientTable::StoredColumns() const
{
    return m_data ? m_data->columns() : m_fieldDefs;
}

QVariant ClientTable::fieldValue(const Field &field) const
{
    requireActive();
    if (field.Calculated())
        return m_calcValues[std::size_t(field.m_slot)];
    QVariant value;
    // During an edit the value comes from the buffer, so reads see unposted changes; with no
    // current row it stays invalid.
    if (editing())
        value = m_editBuffer[std::size_t(field.m_slot)];
    else if (m_current)
        value = m_data->cell(*m_current, field.m_slot);
    const FieldType stored = m_data->columns()[field.m_slot].type;
    // Converted only when the stored value type differs from the field object's, as with a text
    // object over a number column.
    if (value.isValid() && FieldTypes::valueType(stored) != FieldTypes::valueType(field.DataType()))
        return FieldValues::convert(value, field.DataType(), field.FieldName());
    return value;
}

void ClientTable::setFieldValue(Field &field, const QVariant &value)
{
    requireActive();
    // The value is converted and cut twice, to the field object's type and width and then to the
    // column's, so the narrower of the two widths limits the text.
    QVariant converted = cutToWidth(FieldValues::convert(value, field.DataType(), field.FieldName()),
                                    field.DataType(), field.Size());
    if (field.Calculated()) {
        // Calculated fields can be set while the calculation handler runs or during an edit; data
        // fields only during an edit and never from the handler.
        if (!m_inCalc && !editing())
            throw TableError(TableError::Kind::NotEditing,
                             u"Dataset %1 is not in edit or insert mode"_s.arg(Name()));
        m_calcValues[std::size_t(field.m_slot)] = std::move(converted);
        return;
    }
    if (m_inCalc || !editing())
        throw TableError(TableError::Kind::NotEditing,
                         u"Dataset %1 is not in edit or insert mode"_s.arg(Name()));
    const FieldDef &column = m_data->columns()[field.m_slot];
    m_editBuffer[std::size_t(field.m_slot)] =
        cutToWidth(FieldValues::convert(converted, column.type, field.FieldName()), column.type, column.size);
    if (m_autoCalcFields)
        calculate();
}

// --- Records -----------------------------------------------------------------------------------------------

void ClientTable::calculate()
{
    // Values are cleared before the handler runs, so a field it leaves unset reads as invalid.
    std::fill(m_calcValues.begin(), m_calcValues.end(), QVariant());
    if (!m_onCalcFields || m_inCalc)
        return;
    // m_inCalc blocks re-entry from a handler that moves or sets fields, and is reset even when
    // the handler throws.
    m_inCalc = true;
    try {
        m_onCalcFields(*this);
    } catch (...) {
        m_inCalc = false;
        throw;
    }
    m_inCalc = false;
}

void ClientTable::moveTo(std::optional<quint32> id)
{
    m_current = id;
    calculate();
    emit currentChanged();
}

void ClientTable::postPendingEdit()
{
    if (editing())
        Post();
}

void ClientTable::Append()
{
    requireActive();
    postPendingEdit();
    // The row current before the insert is kept so that Cancel() can return to it.
    m_beforeInsert = m_current;
    m_editBuffer.assign(std::size_t(m_data->columnCount()), QVariant());
    // With an open master, the detail columns of the new row start with the master's current key
    // values, so the row belongs to the current master row.
    if (m_masterSource && m_masterSource->DataSet() && m_masterSource->DataSet()->Active() &&
        !m_detailColumns.empty()) {
        ClientTable *master = m_masterSource->DataSet();
        for (std::size_t i = 0; i < m_detailColumns.size() && i < std::size_t(m_masterFields.size()); ++i) {
            const FieldDef &column = m_data->columns()[m_detailColumns[i]];
            m_editBuffer[std::size_t(m_detailColumns[i])] =
                cutToWidth(FieldValues::convert(master->FieldByName(m_masterFields[int(i)])->Value(),
                                                column.type, column.name),
                           column.type, column.size);
        }
    }
    m_state = DataSetState::Insert;
    m_eof = m_bof = false;
    calculate();
    emit currentChanged();
    if (m_afterInsert)
        m_afterInsert(*this);
}

void ClientTable::Insert()
{
    Append();
}

void ClientTable::Edit()
{
    requireActive();
    if (editing())
        return;
    // With no current row, Edit() starts an insert instead.
    if (!m_current) {
        Append();
        return;
    }
    const QVariant *row = m_data->row(*m_current);
    m_editBuffer.assign(row, row + m_data->columnCount());
    m_state = DataSetState::Edit;
}

void ClientTable::Post()
{
    requireActive();
    if (!editing())
        return;
    if (m_beforePost)
        m_beforePost(*this);
    const bool inserting = m_state == DataSetState::Insert;
    // When editing, the row's own id is left out of the uniqueness probe so that its unchanged
    // keys do not clash with themselves.
    const std::optional<quint32> self = inserting ? std::nullopt : m_current;

    if (inserting) {
        // Empty auto-increment columns of a new row get m_nextAutoInc; a value set by hand is
        // kept.
        for (const int c : m_autoIncColumns) {
            if (!m_editBuffer[std::size_t(c)].isValid())
                m_editBuffer[std::size_t(c)] =
                    FieldValues::convert(m_nextAutoInc, m_data->columns()[c].type, m_data->columns()[c].name);
        }
    }
    for (int c = 0; c < m_data->columnCount(); ++c) {
        if (m_data->columns()[c].required && !m_editBuffer[std::size_t(c)].isValid())
            throw TableError(TableError::Kind::RequiredField,
                             u"Field '%1' must have a value"_s.arg(m_data->columns()[c].name));
    }
    // Entry 0 has no keys, so the checks start at 1; all checks run before the packet changes, so
    // a throw leaves the table in its edit state with the buffer intact.
    for (std::size_t i = 1; i < m_indexes.size(); ++i) {
        const TableIndex &index = *m_indexes[i];
        if (!index.unique())
            continue;
        std::vector<QVariant> probe;
        for (const TableIndex::KeyPart &part : index.parts())
            probe.push_back(m_editBuffer[std::size_t(part.column)]);
        if (index.findEqual(probe.data(), self))
            throw TableError(TableError::Kind::KeyViolation,
                             u"Key violation in index '%1' of %2"_s.arg(index.def().name, Name()));
    }

    quint32 id = 0;
    if (inserting) {
        id = m_data->appendRow();
    } else {
        id = *m_current;
        // An edited row leaves every index before its cells change and goes back in after, so each
        // index places it by its new keys.
        for (const auto &index : m_indexes)
            index->erase(id);
    }
    for (int c = 0; c < m_data->columnCount(); ++c)
        m_data->cell(id, c) = std::move(m_editBuffer[std::size_t(c)]);
    for (const int c : m_autoIncColumns) {
        // The counter moves past any value stored on insert: an automatic 12 makes the next 13,
        // and a hand-given 50 makes it 51.
        if (inserting && m_data->cell(id, c).isValid())
            m_nextAutoInc = std::max(m_nextAutoInc, m_data->cell(id, c).toLongLong() + 1);
    }
    for (const auto &index : m_indexes)
        index->insert(id);
    m_editBuffer.clear();
    m_state = DataSetState::Browse;
    m_eof = m_bof = false;
    moveTo(id);
}

void ClientTable::Cancel()
{
    requireActive();
    if (!editing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_editBuffer.clear();
    m_state = DataSetState::Browse;
    if (inserting) {
        // After a cancelled insert the cursor returns to the row current before Append(); with
        // none, BOF and EOF are both set.
        m_eof = m_bof = !m_beforeInsert.has_value();
        moveTo(m_beforeInsert);
    } else {
        moveTo(m_current);
    }
}

void ClientTable::Delete()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    if (!m_current)
        throw TableError(TableError::Kind::NoCurrentRecord,
                         u"Cannot delete from the empty dataset %1"_s.arg(Name()));
    const quint32 id = *m_current;
    // The next row is chosen before removal, by rank in the active order: the following visible
    // row, else the preceding one, else none, which sets BOF and EOF.
    const auto [begin, end] = viewRange();
    const std::size_t rank = activeIndex().rankOf(id);
    std::optional<quint32> next = firstVisibleFrom(rank + 1, end);
    if (!next)
        next = lastVisibleBefore(rank, begin);
    for (const auto &index : m_indexes)
        index->erase(id);
    m_data->deleteRow(id);
    m_eof = m_bof = !next.has_value();
    moveTo(next);
}

// --- Navigation --------------------------------------------------------------------------------------------

const TableIndex &ClientTable::activeIndex() const
{
    return *m_indexes[std::size_t(m_activeIndex)];
}

bool ClientTable::visible(quint32 id) const
{
    const QVariant *row = m_data->row(id);
    // The master key is tested row by row only when it cannot serve as an index range; otherwise
    // viewRange() already limits the rows.
    if (!m_masterUsesIndex && !m_detailColumns.empty()) {
        ClientTable *master = m_masterSource ? m_masterSource->DataSet() : nullptr;
        if (master && master->Active()) {
            for (std::size_t i = 0; i < m_detailColumns.size(); ++i) {
                const FieldDef &column = m_data->columns()[m_detailColumns[i]];
                const QVariant key = FieldValues::convert(
                    master->FieldByName(m_masterFields[int(i)])->Value(), column.type, column.name);
                if (FieldValues::compare(row[m_detailColumns[i]], key, column.type, false) != 0)
                    return false;
            }
        }
    }
    // The filter applies only when switched on and compiled.
    return !m_filtered || !m_compiledFilter || m_compiledFilter->matches(row);
}

std::pair<std::size_t, std::size_t> ClientTable::viewRange() const
{
    const TableIndex &index = activeIndex();
    if (!m_masterUsesIndex)
        return {0, index.size()};
    ClientTable *master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    if (!master || !master->Active())
        return {0, index.size()};
    // The detail columns lead the active index, so the current master's rows form one run between
    // the lower and upper bound of its key values.
    std::vector<QVariant> probe;
    for (std::size_t i = 0; i < m_detailColumns.size(); ++i) {
        const FieldDef &column = m_data->columns()[m_detailColumns[i]];
        probe.push_back(FieldValues::convert(master->FieldByName(m_masterFields[int(i)])->Value(),
                                             column.type, column.name));
    }
    return {index.lowerBound(probe.data(), probe.size()), index.upperBound(probe.data(), probe.size())};
}

std::optional<quint32> ClientTable::firstVisibleFrom(std::size_t rank, std::size_t end) const
{
    const TableIndex &index = activeIndex();
    for (; rank < end; ++rank) {
        const quint32 id = index.at(rank);
        if (visible(id))
            return id;
    }
    return std::nullopt;
}

std::optional<quint32> ClientTable::lastVisibleBefore(std::size_t rank, std::size_t begin) const
{
    const TableIndex &index = activeIndex();
    while (rank > begin) {
        const quint32 id = index.at(--rank);
        if (visible(id))
            return id;
    }
    return std::nullopt;
}

void ClientTable::First()
{
    requireActive();
    postPendingEdit();
    const auto [begin, end] = viewRange();
    const std::optional<quint32> id = firstVisibleFrom(begin, end);
    // First() sets BOF even when it finds a row; EOF only when none is visible.
    m_bof = true;
    m_eof = !id.has_value();
    moveTo(id);
}

void ClientTable::Last()
{
    requireActive();
    postPendingEdit();
    const auto [begin, end] = viewRange();
    const std::optional<quint32> id = lastVisibleBefore(end, begin);
    m_eof = true;
    m_bof = !id.has_value();
    moveTo(id);
}

void ClientTable::Next()
{
    requireActive();
    postPendingEdit();
    // With no current row Next() only sets EOF and does not move.
    if (!m_current) {
        m_eof = true;
        return;
    }
    const auto [begin, end] = viewRange();
    // The max with begin keeps the search inside the master's range when the current row ranks
    // before it.
    const std::optional<quint32> id =
        firstVisibleFrom(std::max(begin, activeIndex().rankOf(*m_current) + 1), end);
    if (!id) {
        m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    moveTo(id);
}

void ClientTable::Prior()
{
    requireActive();
    postPendingEdit();
    if (!m_current) {
        m_bof = true;
        return;
    }
    const auto [begin, end] = viewRange();
    // The min with end keeps the search inside the range when the current row ranks past it.
    const std::optional<quint32> id =
        lastVisibleBefore(std::min(end, activeIndex().rankOf(*m_current)), begin);
    if (!id) {
        m_bof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    moveTo(id);
}

bool ClientTable::IsEmpty() const
{
    requireActive();
    const auto [begin, end] = viewRange();
    return !firstVisibleFrom(begin, end).has_value();
}

int ClientTable::RecordCount() const
{
    requireActive();
    const auto [begin, end] = viewRange();
    const bool filtering =
        (m_filtered && m_compiledFilter) || (!m_masterUsesIndex && !m_detailColumns.empty());
    // Without a filter or a row-by-row master test the count is the range length; otherwise every
    // row in range is tested.
    if (!filtering)
        return int(end - begin);
    int count = 0;
    for (std::size_t rank = begin; rank < end; ++rank)
        count += visible(activeIndex().at(rank)) ? 1 : 0;
    return count;
}

// --- Order and search --------------------------------------------------------------------------------------

int ClientTable::resolveIndex(const QString &name) const
{
    // An empty name selects the natural order at 0.
    if (name.isEmpty())
        return 0;
    for (qsizetype i = 0; i < m_indexDefs.size(); ++i) {
        if (m_indexDefs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    throw TableError(TableError::Kind::IndexNotFound, u"Index '%1' not found in %2"_s.arg(name, Name()));
}

void ClientTable::setIndexName(const QString &name)
{
    // While closed the name is only stored; openWith() resolves it and throws there when it is
    // unknown.
    if (!Active()) {
        m_indexName = name;
        return;
    }
    // Resolved before posting, so an unknown name throws with the edit still pending.
    const int index = resolveIndex(name);
    postPendingEdit();
    m_indexName = name;
    if (index == m_activeIndex)
        return;
    m_activeIndex = index;
    refreshMasterLink();
    // The cursor stays on its row when the new order still shows it; otherwise it goes to the
    // first row.
    if (m_current && visible(*m_current)) {
        const auto [begin, end] = viewRange();
        const std::size_t rank = activeIndex().rankOf(*m_current);
        if (rank >= begin && rank < end)
            return;
    }
    First();
}

bool ClientTable::FindKey(const QVariantList &keys)
{
    requireActive();
    postPendingEdit();
    const TableIndex &index = activeIndex();
    if (index.parts().empty())
        throw TableError(TableError::Kind::IndexNotFound, u"%1 has no active index to search"_s.arg(Name()));
    std::vector<QVariant> probe;
    // Keys beyond the index parts are ignored; fewer keys search on a leading part of the index.
    for (qsizetype i = 0; i < keys.size() && std::size_t(i) < index.parts().size(); ++i) {
        const FieldDef &column = m_data->columns()[index.parts()[std::size_t(i)].column];
        probe.push_back(FieldValues::convert(keys[i], column.type, column.name));
    }
    const auto [begin, end] = viewRange();
    // Rows equal to the probe start at lowerBound; the first visible one among them is taken, and
    // the scan stops at the first unequal key.
    for (std::size_t rank = std::max(begin, index.lowerBound(probe.data(), probe.size())); rank < end;
         ++rank) {
        const quint32 id = index.at(rank);
        if (index.compareToProbe(id, probe.data(), probe.size()) != 0)
            break;
        if (visible(id)) {
            m_eof = m_bof = false;
            moveTo(id);
            return true;
        }
    }
    return false;
}

void ClientTable::FindNearest(const QVariantList &keys)
{
    requireActive();
    postPendingEdit();
    const TableIndex &index = activeIndex();
    if (index.parts().empty())
        throw TableError(TableError::Kind::IndexNotFound, u"%1 has no active index to search"_s.arg(Name()));
    std::vector<QVariant> probe;
    for (qsizetype i = 0; i < keys.size() && std::size_t(i) < index.parts().size(); ++i) {
        const FieldDef &column = m_data->columns()[index.parts()[std::size_t(i)].column];
        probe.push_back(FieldValues::convert(keys[i], column.type, column.name));
    }
    const auto [begin, end] = viewRange();
    const std::optional<quint32> id =
        firstVisibleFrom(std::max(begin, index.lowerBound(probe.data(), probe.size())), end);
    // No visible row at or after the key sends the cursor to the last row.
    if (!id) {
        Last();
        return;
    }
    m_eof = m_bof = false;
    moveTo(id);
}

bool ClientTable::FindPrefix(const QString &prefix)
{
    requireActive();
    postPendingEdit();
    const TableIndex &index = activeIndex();
    if (index.parts().empty() || !FieldTypes::isText(index.parts().front().type))
        throw TableError(TableError::Kind::IndexNotFound,
                         u"%1 needs an active index on a text field for a prefix search"_s.arg(Name()));
    const TableIndex::KeyPart part = index.parts().front();
    const Qt::CaseSensitivity cs = part.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto startsWith = [&](quint32 row) {
        const QVariant &v = m_data->cell(row, part.column);
        return v.isValid() && FieldValues::textOf(v).startsWith(prefix, cs);
    };
    // Keys that begin with the prefix form one run in either direction of the order.
    const std::size_t first = index.partitionPoint([&](quint32 row) {
        if (startsWith(row))
            return false;
        const QVariant &v = m_data->cell(row, part.column);
        if (!v.isValid())
            return !part.descending;
        const int c = QString::compare(FieldValues::textOf(v), prefix, cs);
        return part.descending ? c > 0 : c < 0;
    });
    const auto [begin, end] = viewRange();
    for (std::size_t rank = std::max(begin, first); rank < end; ++rank) {
        const quint32 id = index.at(rank);
        if (!startsWith(id))
            break;
        if (visible(id)) {
            m_eof = m_bof = false;
            moveTo(id);
            return true;
        }
    }
    return false;
}

// --- Filter ------------------------------------------------------------------------------------------------

void ClientTable::compileFilter()
{
    // Compiling needs the open packet's columns; while closed the expression is only stored and
    // compiled in openWith().
    if (!Active())
        return;
    if (m_filter.trimmed().isEmpty()) {
        m_compiledFilter.reset();
        return;
    }
    m_compiledFilter = std::make_unique<FilterExpression>(m_filter, m_data->columns(),
                                                          (m_filterOptions & FilterCaseInsensitive) != 0);
}

void ClientTable::setFilter(const QString &expression)
{
    const QString previous = m_filter;
    m_filter = expression;
    // An expression that fails to compile restores the previous text; the previous compiled filter
    // stays too, as it is replaced only on success.
    try {
        compileFilter();
    } catch (...) {
        m_filter = previous;
        throw;
    }
    if (Active() && m_filtered)
        First();
}

void ClientTable::setFiltered(bool on)
{
    m_filtered = on;
    if (Active())
        First();
}

void ClientTable::setFilterOptions(int options)
{
    m_filterOptions = options;
    compileFilter();
    if (Active() && m_filtered)
        First();
}

// --- Master/detail -----------------------------------------------------------------------------------------

DataLink *ClientTable::MasterSource() const
{
    return m_masterSource;
}

void ClientTable::setMasterSource(DataLink *link)
{
    // The previous master's signal is cut first, so only the current master moves this table.
    disconnect(m_masterConnection);
    m_masterSource = link;
    if (link)
        m_masterConnection = connect(link, &DataLink::currentChanged, this, &ClientTable::masterChanged);
    refreshMasterLink();
    if (Active())
        First();
}

void ClientTable::setMasterFields(const QString &fields)
{
    m_masterFields = splitFields(fields);
    refreshMasterLink();
    if (Active())
        First();
}

void ClientTable::setDetailFields(const QString &fields)
{
    m_detailFields = splitFields(fields);
    refreshMasterLink();
    if (Active())
        First();
}

void ClientTable::refreshMasterLink()
{
    m_detailColumns.clear();
    m_masterUsesIndex = false;
    if (!m_data || !m_masterSource || m_masterFields.isEmpty())
        return;
    const TableIndex &index = activeIndex();
    for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
        int column = -1;
        // Detail columns come from the detail fields by position when given, else from the active
        // index's key parts, else from columns named like the master fields.
        if (!m_detailFields.isEmpty())
            column = i < m_detailFields.size() ? m_data->columnIndex(m_detailFields[i]) : -1;
        else if (std::size_t(i) < index.parts().size())
            column = index.parts()[std::size_t(i)].column;
        else
            column = m_data->columnIndex(m_masterFields[i]);
        if (column < 0)
            throw TableError(TableError::Kind::FieldNotFound,
                             u"%1: no detail field for master field '%2'"_s.arg(Name(), m_masterFields[i]));
        m_detailColumns.push_back(column);
    }
    // Index ranges serve the link only when the detail columns equal the first key parts of the
    // active index in order: master fields A;B with parts A, B, C qualify, with parts B, A they do
    // not.
    m_masterUsesIndex = m_detailColumns.size() <= index.parts().size();
    for (std::size_t i = 0; i < m_detailColumns.size() && m_masterUsesIndex; ++i)
        m_masterUsesIndex = index.parts()[i].column == m_detailColumns[i];
}

void ClientTable::masterChanged()
{
    // Each master move puts this table on its first row that matches the new master row.
    if (Active())
        First();
}
