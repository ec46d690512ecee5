/*
 * Compiles a filter text into a tree of Node values and tests that tree against rows of a
 * ColumnStore. The Parser first splits the whole text into tokens. It then descends by precedence:
 * or, then and, then not and parentheses, then single comparisons. While doing so it turns every
 * field name into a column index and converts every constant to the field's value type. evaluate
 * walks the tree for one row, with a direct path that reads text cells as string views. Column
 * indices refer to the list given to the constructor, so the store passed to matches must keep
 * that column order.
 */
#include "tables/FilterExpression.h"

#include "tables/ColumnStore.h"
#include "tables/FieldValues.h"
#include "tables/TableError.h"

#include <vector>

using namespace Qt::StringLiterals;

// One tree node. And and Or use left and right, Not uses only left, and Compare and IsNull are
// leaves. A default-built node is a Constant, which matches every row.
struct FilterExpression::Node
{
    enum class Kind
    {
        And,
        Or,
        Not,
        Compare,
        IsNull,
        Constant
    };
    enum class Op
    {
        Eq,
        Ne,
        Lt,
        Gt,
        Le,
        Ge
    };

    Kind kind = Kind::Constant;
    Op op = Op::Eq;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    // Compare and IsNull: the column on the left; Compare: a column or a constant on the right.
    int column = -1;
    // Stays -1 when the right side is a constant.
    int otherColumn = -1;
    // Type of the left column; a constant on the right has been converted to its value type.
    FieldType type = FieldType::Text;
    QVariant constant;
    // Set only for a quoted text ending in '*' against a text field with = or <>; the star has
    // been removed from constant.
    bool prefix = false;
    bool caseInsensitive = false;
    // Used by IsNull only: true for IS NOT NULL and for <> NULL.
    bool negate = false;
};

namespace {

using Node = FilterExpression::Node;

struct Token
{
    enum class Kind
    {
        Name,
        Text,
        Number,
        Op,
        Open,
        Close,
        End
    };
    Kind kind = Kind::End;
    QString text;
    // Zero-based index of the token's first character; the final End token sits at the text's
    // length.
    int position = 0;
};

class Parser
{
public:
    Parser(const QString &expression, const QList<FieldDef> &columns, bool caseInsensitive)
        : m_expression(expression), m_columns(columns), m_caseInsensitive(caseInsensitive)
    {
        // The whole text is tokenized before parsing, so a stray character anywhere throws before
        // any grammar check.
        tokenize();
    }

    std::unique_ptr<Node> parse()
    {
        auto node = parseOr();
        // Anything left after a complete or-expression is refused, such as an extra ')' or two
        // comparisons without and between them.
        if (peek().kind != Token::Kind::End)
            fail(u"unexpected '%1'"_s.arg(peek().text));
        return node;
    }

private:
    // The reported position is one-based and comes from the token the parser would read next,
    // which after a take() is the token following the offending one.
    [[noreturn]] void fail(const QString &why) const
    {
        throw TableError(
            TableError::Kind::BadFilter,
            u"Filter expression \"%1\" at %2: %3"_s.arg(m_expression).arg(peek().position + 1).arg(why));
    }

    void tokenize()
    {
        const QString &s = m_expression;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            const int start = int(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == u'\'') {
                QString text;
                ++i;
                for (;;) {
                    if (i >= s.size())
                        throw TableError(TableError::Kind::BadFilter,
                                         u"Filter expression \"%1\": unterminated text"_s.arg(s));
                    if (s[i] == u'\'') {
                        if (i + 1 < s.size() && s[i + 1] == u'\'') {
                            text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    text += s[i++];
                }
                m_tokens.push_back({Token::Kind::Text, text, start});
            } else if (c == u'[') {
                const qsizetype end = s.indexOf(u']', i);
                if (end < 0)
                    throw TableError(TableError::Kind::BadFilter,
                                     u"Filter expression \"%1\": unterminated field name"_s.arg(s));
                m_tokens.push_back({Token::Kind::Name, s.mid(i + 1, end - i - 1), start});
                i = end + 1;
            } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < s.size() && s[i + 1].isDigit())) {
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
                    ++j;
                m_tokens.push_back({Token::Kind::Number, s.mid(i, j - i), start});
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
                m_tokens.push_back({Token::Kind::Name, s.mid(i, j - i), start});
                i = j;
            } else if (c == u'(' || c == u')') {
                m_tokens.push_back({c == u'(' ? Token::Kind::Open : Token::Kind::Close, QString(c), start});
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>') {
                QString op(c);
                if (i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                    op += s[i + 1];
                    ++i;
                }
                ++i;
                m_tokens.push_back({Token::Kind::Op, op, start});
            } else {
                // m_pos is moved onto the bad token just pushed, so that fail reports its
                // position.
                m_pos = m_tokens.size();
                m_tokens.push_back({Token::Kind::End, QString(c), start});
                fail(u"unexpected character '%1'"_s.arg(c));
            }
        }
        // The closing End token lets peek and take run past the last real token.
        m_tokens.push_back({Token::Kind::End, QString(), int(s.size())});
    }

    // Both clamp to the final End token, so reading past the end keeps yielding End while take
    // still advances m_pos.
    const Token &peek() const { return m_tokens[std::min(m_pos, m_tokens.size() - 1)]; }
    Token take() { return m_tokens[std::min(m_pos++, m_tokens.size() - 1)]; }
    // Keywords match case-insensitively and only as Name tokens, so 'and' in quotes stays a text.
    bool isKeyword(const Token &t, QStringView word) const
    {
        return t.kind == Token::Kind::Name && t.text.compare(word, Qt::CaseInsensitive) == 0;
    }

    // Or binds loosest and chains to the left: a=1 or b=2 and c=3 parses as a=1 or (b=2 and c=3).
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword(peek(), u"or")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Or;
            node->left = std::move(left);
            node->right = parseAnd();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword(peek(), u"and")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::And;
            node->left = std::move(left);
            node->right = parseNot();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        // Not recurses on itself, so "not not x" nests, and it binds tighter than and.
        if (isKeyword(peek(), u"not")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            node->left = parseNot();
            return node;
        }
        if (peek().kind == Token::Kind::Open) {
            take();
            auto node = parseOr();
            // take() consumes whatever token follows, so a missing ')' reports the position after
            // that token.
            if (take().kind != Token::Kind::Close)
                fail(u"')' expected"_s);
            return node;
        }
        return parseComparison();
    }

    // Field names match case-insensitively and the first matching column wins. An unknown name
    // throws FieldNotFound rather than BadFilter.
    int columnOf(const Token &t) const
    {
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].name.compare(t.text, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        throw TableError(TableError::Kind::FieldNotFound,
                         u"Filter expression \"%1\": field '%2' not found"_s.arg(m_expression, t.text));
    }

    bool isOperand(const Token &t) const
    {
        return t.kind == Token::Kind::Name || t.kind == Token::Kind::Text || t.kind == Token::Kind::Number;
    }

    std::unique_ptr<Node> parseComparison()
    {
        Token left = take();
        // A literal NULL cannot stand on the left of a comparison.
        if (!isOperand(left) || isKeyword(left, u"null"))
            fail(u"field name expected"_s);
        if (isKeyword(peek(), u"is")) {
            take();
            bool negate = false;
            if (isKeyword(peek(), u"not")) {
                take();
                negate = true;
            }
            if (!isKeyword(take(), u"null"))
                fail(u"NULL expected"_s);
            return nullTest(left, negate);
        }
        const Token opToken = take();
        if (opToken.kind != Token::Kind::Op)
            fail(u"comparison operator expected"_s);
        Node::Op op = opOf(opToken.text);
        Token right = take();
        if (!isOperand(right))
            fail(u"value expected"_s);
        // Only = and <> turn NULL into a null test: Qty = NULL becomes IS NULL and Qty <> NULL
        // becomes IS NOT NULL. With any other operator, NULL is looked up as a field name.
        if (isKeyword(right, u"null") && (op == Node::Op::Eq || op == Node::Op::Ne))
            return nullTest(left, op == Node::Op::Ne);
        // A value on the left is moved to the right with the operator mirrored, so 5 < Qty becomes
        // Qty > 5. Two values with no field between them are refused.
        if (left.kind != Token::Kind::Name) {
            if (right.kind != Token::Kind::Name)
                fail(u"a comparison needs a field"_s);
            std::swap(left, right);
            op = mirrored(op);
        }
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Compare;
        node->op = op;
        node->column = columnOf(left);
        node->type = m_columns[node->column].type;
        node->caseInsensitive = m_caseInsensitive;
        if (right.kind == Token::Kind::Name) {
            node->otherColumn = columnOf(right);
            // Two fields are compared only when FieldTypes::valueType gives both the same value
            // type.
            if (FieldTypes::valueType(m_columns[node->otherColumn].type) != FieldTypes::valueType(node->type))
                fail(u"fields '%1' and '%2' have different types"_s.arg(left.text, right.text));
            return node;
        }
        QString text = right.text;
        // With a prefix, 'Sm*' and = match texts starting with Sm, while <> matches those that
        // don't. Number and name tokens never set it.
        if (right.kind == Token::Kind::Text && FieldTypes::isText(node->type) && text.endsWith(u'*') &&
            (op == Node::Op::Eq || op == Node::Op::Ne)) {
            node->prefix = true;
            text.chop(1);
        }
        // The constant is converted once here, so Qty = '12' compares numbers. A text that does
        // not fit the field's type throws TypeMismatch naming the field.
        node->constant = FieldValues::convert(text, node->type, m_columns[node->column].name);
        return node;
    }

    std::unique_ptr<Node> nullTest(const Token &field, bool negate)
    {
        if (field.kind != Token::Kind::Name)
            fail(u"field name expected"_s);
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::IsNull;
        node->column = columnOf(field);
        node->negate = negate;
        return node;
    }

    Node::Op opOf(const QString &text) const
    {
        if (text == u"=")
            return Node::Op::Eq;
        if (text == u"<>")
            return Node::Op::Ne;
        if (text == u"<")
            return Node::Op::Lt;
        if (text == u">")
            return Node::Op::Gt;
        if (text == u"<=")
            return Node::Op::Le;
        if (text == u">=")
            return Node::Op::Ge;
        fail(u"unknown operator '%1'"_s.arg(text));
    }

    static Node::Op mirrored(Node::Op op)
    {
        switch (op) {
        case Node::Op::Lt:
            return Node::Op::Gt;
        case Node::Op::Gt:
            return Node::Op::Lt;
        case Node::Op::Le:
            return Node::Op::Ge;
        case Node::Op::Ge:
            return Node::Op::Le;
        default:
            return op;
        }
    }

    const QString &m_expression;
    const QList<FieldDef> &m_columns;
    bool m_caseInsensitive;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

// Whether the comparison holds for a result of FieldValues::compare.
bool holds(Node::Op op, int c)
{
    // Only the sign of c matters.
    switch (op) {
    case Node::Op::Eq:
        return c == 0;
    case Node::Op::Ne:
        return c != 0;
    case Node::Op::Lt:
        return c < 0;
    case Node::Op::Gt:
        return c > 0;
    case Node::Op::Le:
        return c <= 0;
    case Node::Op::Ge:
        return c >= 0;
    }
    return false;
}

// And and Or short-circuit, so the right side is skipped once the left side decides the result.
bool evaluate(const Node &node, const ColumnStore &data, quint32 row)
{
    switch (node.kind) {
    case Node::Kind::And:
        return evaluate(*node.left, data, row) && evaluate(*node.right, data, row);
    case Node::Kind::Or:
        return evaluate(*node.left, data, row) || evaluate(*node.right, data, row);
    case Node::Kind::Not:
        return !evaluate(*node.left, data, row);
    case Node::Kind::IsNull:
        // The inequality acts as an exclusive or: with negate false it returns isNull, with negate
        // true its opposite.
        return data.isNull(row, node.column) != node.negate;
    case Node::Kind::Constant:
        return true;
    case Node::Kind::Compare:
        break;
    }
    const Qt::CaseSensitivity cs = node.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A text constant against a text column reads the cell as a string view from the store instead
    // of building a QVariant. A null cell fails every operator here, <> included.
    if (node.otherColumn < 0 && FieldTypes::isText(node.type) &&
        FieldTypes::isText(data.columns()[node.column].type) &&
        node.constant.metaType() == QMetaType::fromType<QString>()) {
        // A text column against a text: read where the packet keeps it.
        if (data.isNull(row, node.column))
            return false;
        const QStringView text = data.text(row, node.column);
        const QString &constant = FieldValues::textOf(node.constant);
        if (node.prefix) {
            const bool starts = text.startsWith(constant, cs);
            return node.op == Node::Op::Eq ? starts : !starts;
        }
        const int c = text.compare(constant, cs);
        // text.compare may return any magnitude, so only its sign is passed on.
        return holds(node.op, c < 0 ? -1 : (c > 0 ? 1 : 0));
    }
    const QVariant value = data.cell(row, node.column);
    const QVariant other = node.otherColumn >= 0 ? data.cell(row, node.otherColumn) : node.constant;
    // A null on either side, including a null other column, makes every comparison false, so Qty
    // <> 5 excludes rows with no Qty.
    if (!value.isValid() || !other.isValid())
        return false;
    if (node.prefix) {
        // textOf reads the variant's payload as a QString, so both sides must hold strings here.
        const bool starts = FieldValues::textOf(value).startsWith(FieldValues::textOf(other), cs);
        return node.op == Node::Op::Eq ? starts : !starts;
    }
    return holds(node.op, FieldValues::compare(value, other, node.type, node.caseInsensitive));
}

} // namespace

FilterExpression::FilterExpression(const QString &expression, const QList<FieldDef> &columns,
                                   bool caseInsensitive)
{
    // An empty or whitespace-only expression compiles to a lone Constant node, so matches accepts
    // every row.
    if (expression.trimmed().isEmpty()) {
        m_root = std::make_unique<Node>();
        return;
    }
    // The parser holds references to expression and columns, which stay alive until this statement
    // ends.
    m_root = Parser(expression, columns, caseInsensitive).parse();
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const ColumnStore &data, quint32 row) const
{
    return evaluate(*m_root, data, row);
}
