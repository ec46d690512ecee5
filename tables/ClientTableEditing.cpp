// ClientTable: field values, editing and posting records, and the calculated fields.
#include "tables/ClientTable.h"

#include "tables/ColumnStore.h"
#include "tables/FieldValues.h"
#include "tables/TableError.h"
#include "tables/TableIndex.h"

using namespace Qt::StringLiterals;

namespace {

// Only text values longer than a positive width are shortened, to their first width characters.
// Other types, invalid values and widths of 0 or less pass through unchanged. For example,
// "abcdef" with width 4 gives "abcd".
QVariant cutToWidth(QVariant value, FieldType type, int width)
{
    if (type == FieldType::Text && width > 0 && value.isValid()) {
        const QString &text = FieldValues::textOf(value);
        if (text.size() > width)
            return text.left(width);
    }
    return value;
}

} // namespace

// --- Field values ------------------------------------------------------------------------------------------

QVariant ClientTable::fieldValue(const Field &field) const
{
    requireActive();
    // Calculated fields are read from m_calcValues, which calculate() fills. They are never
    // converted here.
    if (field.Calculated())
        return m_calcValues[std::size_t(field.m_slot)];
    // The value comes from the edit buffer while editing, or else from the current row's stored
    // cell. With no current row it stays invalid.
    QVariant value;
    if (editing())
        value = m_editBuffer[std::size_t(field.m_slot)];
    else if (m_current)
        value = std::as_const(*m_data).cell(*m_current, field.m_slot);
    const FieldType stored = m_data->columns()[field.m_slot].type;
    // Conversion runs only when the stored column's value type differs from the field's declared
    // type. An invalid (null) value is returned as is.
    if (value.isValid() && FieldTypes::valueType(stored) != FieldTypes::valueType(field.DataType()))
        return FieldValues::convert(value, field.DataType(), field.FieldName());
    return value;
}

// True only when the field can be read straight from the store: it is not calculated, the table is
// not editing, there is a current row, and both the column's and the field's types map to the
// given value type. fieldText and fieldInteger use this to skip building a QVariant.
bool ClientTable::storedAs(const Field &field, QMetaType type) const
{
    return !field.Calculated() && !editing() && m_current &&
           FieldTypes::valueType(m_data->columns()[field.m_slot].type) == type &&
           FieldTypes::valueType(field.DataType()) == type;
}

QString ClientTable::fieldText(const Field &field) const
{
    requireActive();
    // A null text cell gives a null QString. Otherwise the characters are copied out of the store.
    if (storedAs(field, QMetaType::fromType<QString>()))
        return m_data->isNull(*m_current, field.m_slot) ? QString()
                                                        : m_data->text(*m_current, field.m_slot).toString();
    return FieldValues::toDisplayText(fieldValue(field), field.DataType());
}

int ClientTable::fieldInteger(const Field &field) const
{
    requireActive();
    if (storedAs(field, QMetaType::fromType<int>()))
        return m_data->isNull(*m_current, field.m_slot) ? 0 : m_data->int32(*m_current, field.m_slot);
    const QVariant v = fieldValue(field);
    return v.isValid() ? FieldValues::convert(v, FieldType::Int32, field.FieldName()).toInt() : 0;
}

void ClientTable::setFieldValue(Field &field, const QVariant &value)
{
    requireActive();
    // The value is converted to the field's declared type and cut to the field's Size before it
    // goes anywhere.
    QVariant converted = cutToWidth(FieldValues::convert(value, field.DataType(), field.FieldName()),
                                    field.DataType(), field.Size());
    // A calculated field may be set while the calc handler runs or while editing. It bypasses the
    // edit buffer.
    if (field.Calculated()) {
        if (!m_inCalc && !editing())
            throw TableError(TableError::Kind::NotEditing,
                             u"Dataset %1 is not in edit or insert mode"_s.arg(Name()));
        m_calcValues[std::size_t(field.m_slot)] = std::move(converted);
        return;
    }
    // Stored fields refuse writes during the calc handler as well as outside edit or insert mode.
    if (m_inCalc || !editing())
        throw TableError(TableError::Kind::NotEditing,
                         u"Dataset %1 is not in edit or insert mode"_s.arg(Name()));
    const FieldDef &column = m_data->columns()[field.m_slot];
    // The value is converted again, to the storage column's own type, and cut to the column's
    // size, because these can differ from the field's type and Size.
    m_editBuffer[std::size_t(field.m_slot)] =
        cutToWidth(FieldValues::convert(converted, column.type, field.FieldName()), column.type, column.size);
    // With auto-calc on, every change to a stored field recomputes the calculated values.
    if (m_autoCalcFields)
        calculate();
}

// --- Calculated fields -------------------------------------------------------------------------------------

void ClientTable::calculate()
{
    // Values are cleared before the handler runs, so any calculated field it leaves unset reads as
    // invalid. A nested call made while the handler runs only clears them.
    std::fill(m_calcValues.begin(), m_calcValues.end(), QVariant());
    if (!m_onCalcFields || m_inCalc)
        return;
    m_inCalc = true;
    // m_inCalc is reset on both a normal return and an exception, so a throwing handler doesn't
    // leave stored fields locked against writes.
    try {
        m_onCalcFields(*this);
    } catch (...) {
        m_inCalc = false;
        throw;
    }
    m_inCalc = false;
}

// --- Records -----------------------------------------------------------------------------------------------

void ClientTable::postPendingEdit()
{
    // Moves, searches and Append call this first, so a pending edit is posted, and can throw,
    // before the cursor moves.
    if (editing())
        Post();
}

void ClientTable::Append()
{
    requireActive();
    postPendingEdit();
    // The row that was current is remembered so that Cancel can return to it.
    m_beforeInsert = m_current;
    m_editBuffer.assign(std::size_t(m_data->columnCount()), QVariant());
    // With an active master, the link columns of the new row are filled in advance from the
    // master's current key. The loop stops at the shorter of the detail column list and the master
    // field list.
    if (const ClientTable *master = activeMaster(); master && !m_detailColumns.empty()) {
        for (std::size_t i = 0; i < m_detailColumns.size() && i < std::size_t(m_masterFields.size()); ++i) {
            const FieldDef &column = m_data->columns()[m_detailColumns[i]];
            m_editBuffer[std::size_t(m_detailColumns[i])] =
                cutToWidth(masterKey(*master, i), column.type, column.size);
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
    // Editing with no current record starts an insert instead.
    if (!m_current) {
        Append();
        return;
    }
    // The buffer starts as a copy of every column of the current row.
    m_editBuffer.clear();
    for (int c = 0; c < m_data->columnCount(); ++c)
        m_editBuffer.push_back(std::as_const(*m_data).cell(*m_current, c));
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
    // When editing, the row's own id is excluded from the unique-key probes, so a record doesn't
    // collide with its own old key.
    const std::optional<quint32> self = inserting ? std::nullopt : m_current;

    if (inserting) {
        // Auto-increment columns left empty get m_nextAutoInc, converted to the column's type.
        for (const int c : m_autoIncColumns) {
            if (!m_editBuffer[std::size_t(c)].isValid())
                m_editBuffer[std::size_t(c)] =
                    FieldValues::convert(m_nextAutoInc, m_data->columns()[c].type, m_data->columns()[c].name);
        }
    }
    // The required-field check comes after the auto-increment fill, so those columns pass it.
    for (int c = 0; c < m_data->columnCount(); ++c) {
        if (m_data->columns()[c].required && !m_editBuffer[std::size_t(c)].isValid())
            throw TableError(TableError::Kind::RequiredField,
                             u"Field '%1' must have a value"_s.arg(m_data->columns()[c].name));
    }
    // Slot 0 is the order used for an empty index name (see resolveIndex). Only named unique
    // indexes are probed.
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

    // All checks above run before the store changes, so a throw leaves the rows and indexes
    // untouched.
    quint32 id = 0;
    if (inserting) {
        id = m_data->appendRow();
    } else {
        id = *m_current;
        // Indexes are ordered by cell values, so an edited row leaves every index before its cells
        // change. It is inserted again below.
        for (const auto &index : m_indexes)
            index->erase(id);
    }
    for (int c = 0; c < m_data->columnCount(); ++c)
        m_data->cell(id, c) = std::move(m_editBuffer[std::size_t(c)]);
    // The counter moves past any inserted auto value, including one set by hand. For example,
    // inserting 50 while the counter is 10 makes it 51.
    for (const int c : m_autoIncColumns) {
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
        // If no row was current before the insert, the view is flagged as being at both ends.
        m_eof = m_bof = !m_beforeInsert.has_value();
        moveTo(m_beforeInsert);
    } else {
        // Moving to the same row runs calculate again and emits currentChanged, so observers stop
        // showing the discarded buffer values.
        moveTo(m_current);
    }
}

void ClientTable::Delete()
{
    requireActive();
    // Deleting an unposted insert just discards it.
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the delete.
    if (m_state == DataSetState::Edit)
        Cancel();
    if (!m_current)
        throw TableError(TableError::Kind::NoCurrentRecord,
                         u"Cannot delete from the empty dataset %1"_s.arg(Name()));
    const quint32 id = *m_current;
    const auto [begin, end] = viewRange();
    // The landing row is chosen before the erase: the first visible row after this one, or else
    // the last visible row before it. If there is none, both end flags are set.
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
