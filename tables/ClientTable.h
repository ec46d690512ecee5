#pragma once

#include "tables/DataLink.h"
#include "tables/Field.h"
#include "tables/FieldDef.h"
#include "tables/IndexDef.h"
#include "tables/datapacket/DataPacketFormat.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ColumnStore;
class FilterExpression;
class TableIndex;

// An in-memory client table: typed stored columns, field objects bound to them by name, named
// indexes, master/detail links, filters, record events and XML data-packet files.
//
// Structure: a table may declare stored fields (addFieldDef), field objects (addField,
// addCalculatedField), both, or neither. CreateDataSet makes an empty table from the stored fields
// (or, without any, from the data field objects); LoadFromFile takes the columns of the file. With
// field objects, exactly those are the table's fields and stored columns without an object are
// carried along unseen; without field objects, every stored column is a field of its own type.
//
// Records are read through the current record of the view: the active index order (insertion order
// without one), narrowed to the master's current record when a master is set, and to the records
// that pass the filter while Filtered is on. Failures throw TableError.
class ClientTable : public QObject
{
    Q_OBJECT
public:
    enum class DataSetState
    {
        Inactive,
        Browse,
        Edit,
        Insert,
        CalcFields
    };
    enum FilterOption
    {
        NoFilterOption = 0x0,
        FilterCaseInsensitive = 0x1
    };
    using Handler = std::function<void(ClientTable &dataSet)>;

    explicit ClientTable(const QString &name = QString(), QObject *parent = nullptr);
    ~ClientTable() override;

    QString Name() const { return objectName(); }

    // --- Structure (declared while the table is closed) ---------------------------------------------

    // Declares a stored field; size is the text width (or blob size hint).
    void addFieldDef(const QString &name, FieldType type, int size = 0, bool required = false);
    // The declared stored fields, in order.
    const QList<FieldDef> &FieldDefs() const { return m_fieldDefs; }
    // Declares a data field object; a text object declared without a width has width 20.
    Field *addField(const QString &name, FieldType type, int size = 0);
    // Declares a calculated field object: never stored, filled by the calculation handler.
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0);
    // Declares a named index; fields are separated by ';'.
    void addIndexDef(const QString &name, const QString &fields, int options = IndexDef::NoOption);
    void addIndexDef(const IndexDef &def);
    const QList<IndexDef> &IndexDefs() const { return m_indexDefs; }

    // --- Events (bound by handler) --------------------------------------------------------------------

    // Runs when a new record has been appended or inserted and is being edited.
    void setAfterInsert(Handler handler) { m_afterInsert = std::move(handler); }
    // Runs before a record is written; an exception refuses the post and keeps the edit or insert state.
    void setBeforePost(Handler handler) { m_beforePost = std::move(handler); }
    // Fills the calculated fields; every calculated field is null when it starts.
    void setOnCalcFields(Handler handler) { m_onCalcFields = std::move(handler); }
    // On (the default): calculated fields are refreshed after each field change while editing as well
    // as whenever a record is fetched; off: only when a record is fetched.
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }

    // --- Opening and files ------------------------------------------------------------------------------

    // Opens an empty table with the declared structure (see above).
    void CreateDataSet();
    // Opens the table with the records of a data-packet file, replacing what it held. A file that
    // lacks a column a data field object needs, a malformed file or a duplicate key in a unique index
    // throws and leaves the table exactly as it was.
    void LoadFromFile(const QString &fileName);
    // Writes every stored column (also those without an object) and the file's kept PARAMS. The
    // format defaults to the one the table was loaded with (Xml for a created table).
    void SaveToFile(const QString &fileName);
    void SaveToFile(const QString &fileName, DataPacketFormat format);
    // Reopens with the records held before the last Close (a table never opened: CreateDataSet).
    void Open();
    // Drops the records, the view and any edit; the table becomes inactive.
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active);
    DataSetState State() const { return m_inCalc ? DataSetState::CalcFields : m_state; }

    // --- Fields ---------------------------------------------------------------------------------------

    // The field of that name, without regard to case; throws FieldNotFound.
    Field *FieldByName(const QString &name) const;
    // The field of that name or null.
    Field *FindField(const QString &name) const;
    // The table's fields in order: the field objects, or while open without objects one per column.
    QList<Field *> Fields() const;
    // The stored columns of the open table (the declared ones, or those of the loaded file).
    QList<FieldDef> storedColumns() const;

    // --- Records --------------------------------------------------------------------------------------

    void Append(); // a new record in insert state; posts a pending edit first
    void Insert(); // as Append (the new record takes its place in the active order when posted)
    void Edit();   // the current record in edit state; throws NoCurrentRecord on an empty view
    void Post();   // writes the edited record; nothing happens in browse state
    void Cancel(); // discards the edit; an inserted record vanishes
    void Delete(); // removes the current record; the next one (or the previous) becomes current

    void First();
    void Next(); // at the last record: Eof() becomes true and the record stays current
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // The number of records in the view (after master link and filter).
    int RecordCount() const;

    // --- Order and search -------------------------------------------------------------------------------

    QString IndexName() const { return m_indexName; }
    // Chooses the active index by name (throws IndexNotFound while open); empty: insertion order.
    void setIndexName(const QString &name);
    // Moves to the first record whose leading index fields equal keys; false leaves the cursor as it was.
    bool FindKey(const QVariantList &keys);
    // Moves to the first record whose leading index fields are at or after keys in index order.
    void FindNearest(const QVariantList &keys);
    // Prefix search: moves to the first record in index order whose first index field (a text) begins
    // with prefix, comparing as that index compares; false leaves the cursor as it was.
    bool FindPrefix(const QString &prefix);

    // --- Filter ---------------------------------------------------------------------------------------

    // Expressions: comparisons (= <> < > <= >=) of fields with quoted texts, numbers, fields or NULL,
    // joined by and / or / not and parentheses; a text ending in '*' matches by prefix.
    QString Filter() const { return m_filter; }
    void setFilter(const QString &expression);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool on);
    int FilterOptions() const { return m_filterOptions; }
    void setFilterOptions(int options);

    // --- Master/detail --------------------------------------------------------------------------------

    // Follows the current record of the link's table: only records whose detail fields equal the
    // master fields of the master's current record are visible. The detail fields are the leading
    // fields of the active index, unless setDetailFields names them.
    DataLink *MasterSource() const;
    void setMasterSource(DataLink *link);
    QString MasterFields() const { return m_masterFields.join(u';'); }
    void setMasterFields(const QString &fields);
    QString DetailFields() const { return m_detailFields.join(u';'); }
    void setDetailFields(const QString &fields);

    // PARAMS attributes of the loaded file (LCID, PRIMARY_KEY, ...), written back on save.
    QList<std::pair<QString, QString>> packetParams() const;

signals:
    // The current record changed: scroll, open, close, reload, post, cancel or delete.
    void currentChanged();

private:
    friend class Field;

    void requireActive() const;
    void requireClosed(const QString &what) const;
    QVariant fieldValue(const Field &field) const;
    // Whether the field's value on the current record is read straight from the packet as a value of
    // type: a stored field of that type, not in an edit.
    bool storedAs(const Field &field, QMetaType type) const;
    // The field as Field::AsString shows it; a stored text goes from the packet into the string directly.
    QString fieldText(const Field &field) const;
    // The field as Field::AsInteger reads it; a stored 32-bit number is read without a variant.
    int fieldInteger(const Field &field) const;
    void setFieldValue(Field &field, const QVariant &value);
    void openWith(std::unique_ptr<ColumnStore> data, const QString &source);
    void moveTo(std::optional<quint32> id);
    void calculate();
    void masterChanged();
    void postPendingEdit();
    bool visible(quint32 id) const;
    bool editing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    const TableIndex &activeIndex() const;
    // The ranks of the active index the view covers, with or without the master link's key.
    std::pair<std::size_t, std::size_t> viewRange() const;
    // The rank of the current record in the active order; the record a step or an end move reached
    // is tried first, so that walking the view does not search the order at every record.
    std::size_t currentRank() const;
    std::optional<quint32> firstVisibleFrom(std::size_t rank, std::size_t end) const;
    std::optional<quint32> lastVisibleBefore(std::size_t rank, std::size_t begin) const;
    enum class Direction
    {
        Forward,
        Backward
    };
    // Last (Forward) and First (Backward): the record at that end of the view, whose end flag is set.
    void moveToEnd(Direction direction);
    // Next (Forward) and Prior (Backward): the neighbour of the current record becomes current; at
    // that end of the view the record stays current and the end flag is set.
    void step(Direction direction);
    // The search keys converted to the leading fields of the active index; throws without one.
    std::vector<QVariant> searchProbe(const QVariantList &keys) const;
    // Makes current the first visible record of the run that starts at rank first and lasts while
    // inRun accepts the records in index order; false leaves the cursor as it was.
    bool moveToFirstVisibleInRun(std::size_t first, const std::function<bool(quint32)> &inRun);
    // The master table while its link is set and it is open.
    ClientTable *activeMaster() const;
    // The key the i-th detail column must equal: the master's field, in the detail column's type.
    QVariant masterKey(const ClientTable &master, std::size_t i) const;
    void refreshMasterLink();
    void compileFilter();
    int resolveIndex(const QString &name) const;
    const std::vector<std::unique_ptr<Field>> &currentFields() const;

    QList<FieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<Field>> m_fieldObjects;
    std::vector<std::unique_ptr<Field>> m_defaultFields;
    QList<IndexDef> m_indexDefs;
    int m_calcFieldCount = 0;

    Handler m_afterInsert;
    Handler m_beforePost;
    Handler m_onCalcFields;
    bool m_autoCalcFields = true;

    std::unique_ptr<ColumnStore> m_data;
    std::unique_ptr<ColumnStore> m_closedData;
    std::vector<std::unique_ptr<TableIndex>> m_indexes; // [0]: insertion order, then one per IndexDef
    int m_activeIndex = 0;
    DataPacketFormat m_format = DataPacketFormat::Xml;
    QString m_indexName;
    qlonglong m_nextAutoInc = 1;
    std::vector<int> m_autoIncColumns; // open table: columns numbered on insert

    QString m_filter;
    bool m_filtered = false;
    int m_filterOptions = NoFilterOption;
    std::unique_ptr<FilterExpression> m_compiledFilter;

    QPointer<DataLink> m_masterSource;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QMetaObject::Connection m_masterConnection;
    // Open table with a master: the detail columns, and whether they lead the active index.
    std::vector<int> m_detailColumns;
    bool m_masterUsesIndex = false;

    DataSetState m_state = DataSetState::Inactive;
    bool m_inCalc = false;
    std::optional<quint32> m_current;
    std::size_t m_rankHint = 0; // a guess at the current record's rank, checked before use
    std::optional<quint32> m_beforeInsert;
    std::vector<QVariant> m_editBuffer;
    std::vector<QVariant> m_calcValues;
    bool m_eof = true;
    bool m_bof = true;
};
